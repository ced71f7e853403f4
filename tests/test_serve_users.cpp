// SPDX-License-Identifier: Apache-2.0
// The settings server's users file: the digests it holds, the files it refuses, and
// `luxtune-sim passwd` writing it.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "TestRoot.h"
#include "http/Users.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// H(user:realm:password) for alice / "correct horse" in the server's realm, computed apart.
constexpr char kAliceMd5[] = "ddee9e4043d76bee0216f8cec0bd95c7";
// Both digests hash the same text, alice, the realm and the password joined by colons, so they are
// only right while the realm stays "luxtune-sim".
constexpr char kAliceSha256[] = "96639965aec85f58f7e74e537e65cd6fcf9cf1d6e8a329ebc1a6e547c3644732";
// The four colon-separated fields user, realm, MD5 and SHA-256, with no line end; a file of this
// line plus "\n" is exactly what passwd is expected to write for alice without --onvif.
const std::string kAliceLine = std::string("alice:luxtune-sim:") + kAliceMd5 + ":" + kAliceSha256;

// Builds the same four-field line for any user and password, taking both digests from hexDigest
// itself; it checks the layout and the passwd round trip, while kAliceLine checks the hash values.
std::string lineFor(const std::string& p_strUser, const std::string& p_strPassword) {
    std::string strText = p_strUser + ":luxtune-sim:" + p_strPassword;
    return p_strUser + ":luxtune-sim:" + hexDigest(DigestAlgorithm::kMd5, strText) + ":" +
           hexDigest(DigestAlgorithm::kSha256, strText);
}

// Binary mode keeps a "\r" or a missing final line end exactly as written, so file contents
// compare byte for byte.
std::string readText(const std::string& p_strPath) {
    std::ifstream objIn(p_strPath, std::ios::binary);
    std::ostringstream objText;
    objText << objIn.rdbuf();
    return objText.str();
}

// The file is created owner-only at once and truncated when it already exists, so each loop case
// can rewrite the same path.
void writeFile(const std::string& p_strPath, const std::string& p_strText, mode_t p_nMode) {
    int fd = open(p_strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << p_strPath;
    ASSERT_EQ(static_cast<ssize_t>(p_strText.size()),
              write(fd, p_strText.data(), p_strText.size()));
    // open applies its 0600 only when it creates the file; on a rewrite the old mode would stay,
    // so fchmod is what sets the case's mode every time.
    ASSERT_EQ(0, fchmod(fd, p_nMode));  // whatever the umask
    close(fd);
}

// lstat reports a symbolic link itself rather than its target; the 07777 mask drops the file-type
// bits and keeps permission, setuid, setgid and sticky bits, so a plain file compares equal to
// 0600u.
mode_t modeOf(const std::string& p_strPath) {
    struct stat stStat {};
    EXPECT_EQ(0, lstat(p_strPath.c_str(), &stStat)) << p_strPath;
    return stStat.st_mode & 07777;
}

// What load says of the file, "" when it loads.
std::string loadError(const std::string& p_strPath) {
    // Only std::runtime_error is turned into text; any other exception escapes and fails the test.
    try {
        UsersFile::load(p_strPath);
        return "";
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

// Each test gets its own TestRoot directory; files are named inside it, "users.txt" by default, so
// passwd's side file is "users.txt.new".
class ServeUsersFile : public ::testing::Test {
  protected:
    std::string path(const std::string& p_strName = "users.txt") const {
        return m_objRoot.path() + "/" + p_strName;
    }
    TestRoot m_objRoot;
};

}  // namespace

// Published HTTP Digest examples: H(A1) of RFC 2617, and the whole answers of RFC 7616 for MD5
// and SHA-256, built from H(A1) as a client builds them.
TEST(ServeDigest, PublishedExamples) {
    EXPECT_EQ("939e7578ed9e3c518a452acee763bce9",
              hexDigest(DigestAlgorithm::kMd5, "Mufasa:testrealm@host.com:Circle Of Life"));
    // Both cases hash the same inputs, so only the algorithm differs between them.
    const struct {
        DigestAlgorithm eAlgorithm;
        const char* szResponse;
    } kCases[] = {
        {DigestAlgorithm::kMd5, "8ca523f5e9506fed4657c9700eebdbec"},
        {DigestAlgorithm::kSha256,
         "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1"},
    };
    for (const auto& c : kCases) {
        // The response is the hash of H(A1), nonce, nonce count "00000001", client nonce, qop
        // "auth" and H(A2), joined by colons, where A2 is method and URI.
        std::string strHa1 = hexDigest(c.eAlgorithm, "Mufasa:http-auth@example.org:Circle of Life");
        std::string strHa2 = hexDigest(c.eAlgorithm, "GET:/dir/index.html");
        EXPECT_EQ(c.szResponse,
                  hexDigest(c.eAlgorithm, strHa1 +
                                              ":7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v"
                                              ":00000001:f2/wE4q74E6zIJEtWaHKaf5wv/"
                                              "H5QzzpXusqGemxURZJ:auth:" +
                                              strHa2));
    }
}

TEST(ServeDigest, UserLineHoldsBothDigestsInTheServersRealm) {
    // The realm must match the one kAliceLine's fixed digests were computed for.
    EXPECT_STREQ("luxtune-sim", kServeRealm);
    EXPECT_EQ(kAliceLine, userLine("alice", "correct horse"));
}

TEST(ServeDigest, UserNames) {
    // k64 sits exactly at the 64-byte limit and k64 + "u" is one byte over it.
    const std::string k64(64, 'u');
    // Multi-byte UTF-8, '#' after the first byte, '@' and '.' are all accepted.
    for (const std::string& strGood : {std::string("a"), k64, std::string("Jörg Müller"),
                                       std::string("x#"), std::string("a@b.c")})
        EXPECT_TRUE(validUserName(strGood)) << strGood;
    // Refused: empty, 65 bytes, a colon (the field separator), a leading '#' (a comment line),
    // tab, newline, DEL, and an embedded NUL, which survives only because the length 3 is passed.
    for (const std::string& strBad :
         {std::string(), k64 + "u", std::string("a:b"), std::string("#a"), std::string("a\tb"),
          std::string("a\nb"), std::string("a\x7f"), std::string("a\0b", 3)})
        EXPECT_FALSE(validUserName(strBad)) << strBad;
}

TEST_F(ServeUsersFile, LoadsUsersBetweenCommentsAndBlankLines) {
    std::string strBob = lineFor("bob", "pw");
    // Comment, blank line, alice, a commented-out bob and a real bob with no final line end; the
    // size of 2 shows the commented line adds no user.
    writeFile(path(), "# the lab's users\n\n" + kAliceLine + "\n#bob:old\n" + strBob, 0600);
    UsersFile objUsers = UsersFile::load(path());
    EXPECT_EQ(2u, objUsers.size());
    const UserEntry* pAlice = objUsers.find("alice");
    ASSERT_NE(nullptr, pAlice);
    EXPECT_EQ("alice", pAlice->strUser);
    EXPECT_EQ(kAliceMd5, pAlice->strMd5Hex);
    EXPECT_EQ(kAliceSha256, pAlice->strSha256Hex);
    // The arrays hold the digests as raw bytes: index 0 comes from the first two hex digits, and
    // 15 or 31 from the last two of the 16-byte MD5 and 32-byte SHA-256.
    EXPECT_EQ(0xdd, pAlice->arrMd5[0]);
    EXPECT_EQ(0xc7, pAlice->arrMd5[15]);
    EXPECT_EQ(0x96, pAlice->arrSha256[0]);
    EXPECT_EQ(0x32, pAlice->arrSha256[31]);
    ASSERT_NE(nullptr, objUsers.find("bob"));
    // Lookup is case-sensitive, and neither a commented name nor the empty name is found.
    EXPECT_EQ(nullptr, objUsers.find("Alice"));
    EXPECT_EQ(nullptr, objUsers.find("#bob"));
    EXPECT_EQ(nullptr, objUsers.find(""));
}

TEST_F(ServeUsersFile, OwnerOnlyModesAreTheOnesAccepted) {
    const struct {
        mode_t nMode;
        const char* szSays;  // "" when accepted
    } kCases[] = {
        {0600, ""},
        {0400, ""},
        {0700, ""},
        {0644, "may be read by others (mode 0644); chmod 600 "},
        {0640, "may be read by others (mode 0640); chmod 600 "},
        {0604, "may be read by others (mode 0604); chmod 600 "},
        {0620, "may be written by others (mode 0620); chmod 600 "},
        {0602, "may be written by others (mode 0602); chmod 600 "},
        {0610, "is open to others (mode 0610); chmod 600 "},
    };
    for (const auto& c : kCases) {
        writeFile(path(), kAliceLine + "\n", c.nMode);
        std::string strError = loadError(path());
        // An empty expectation means the mode must load; otherwise the message names the path, the
        // reason and ends with the chmod advice for that same path.
        if (*c.szSays == '\0')
            EXPECT_EQ("", strError) << std::oct << c.nMode;
        else
            EXPECT_EQ(path() + " " + c.szSays + path(), strError);
    }
}

TEST_F(ServeUsersFile, RefusesAFileOfAnotherUser) {
    // chown to another uid needs root, so the test skips for anyone else.
    if (geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
    writeFile(path(), kAliceLine + "\n", 0600);
    ASSERT_EQ(0, chown(path().c_str(), 65534, 65534));
    // The message gives both the file's owner and the effective uid, which is 0 here.
    EXPECT_THAT(loadError(path()), HasSubstr("belongs to uid 65534, not to uid 0"));
}

TEST_F(ServeUsersFile, RefusesWhatIsNotTheFileItself) {
    writeFile(path("real.txt"), kAliceLine + "\n", 0600);
    ASSERT_EQ(0, symlink(path("real.txt").c_str(), path("link.txt").c_str()));
    ASSERT_EQ(0, mkdir(path("folder").c_str(), 0700));
    // A link to a valid users file is still refused, a directory is not a regular file, and a
    // missing file carries the system error text.
    EXPECT_EQ(path("link.txt") + " is a symbolic link: name the file itself",
              loadError(path("link.txt")));
    EXPECT_EQ(path("folder") + " is not a regular file", loadError(path("folder")));
    EXPECT_THAT(loadError(path("missing.txt")),
                HasSubstr("cannot open " + path("missing.txt") + ": No such file"));
}

// A FIFO at the path has no writer: the open must not wait for one.
TEST_F(ServeUsersFile, AFifoIsRefusedWithoutWaiting) {
    ASSERT_EQ(0, mkfifo(path().c_str(), 0600));
    auto objLoad = std::async(std::launch::async, [&] { return loadError(path()); });
    // Without releasing a load blocked in open, objLoad.get() and the future's destructor would
    // wait on it forever.
    if (objLoad.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "load waited on the FIFO";
        int fd = open(path().c_str(), O_WRONLY | O_NONBLOCK);  // lets it go on
        if (fd >= 0) close(fd);
    }
    EXPECT_EQ(path() + " is not a regular file", objLoad.get());
}

TEST_F(ServeUsersFile, SizeLimitIsOneMebibyte) {
    // The fill makes the text exactly 1024 * 1024 bytes, ending in one long comment line; one more
    // "\n" makes it a byte over, which is refused.
    std::string strText = kAliceLine + "\n#";
    strText += std::string(1024 * 1024 - strText.size() - 1, 'x') + "\n";
    writeFile(path(), strText, 0600);
    EXPECT_EQ("", loadError(path()));
    writeFile(path(), strText + "\n", 0600);
    EXPECT_EQ(path() + " is larger than 1 MiB", loadError(path()));
}

TEST_F(ServeUsersFile, RefusesAFileWithoutUsers) {
    // Empty text, blank lines and a comment alone all count as no user, and the message suggests
    // the passwd command for that path.
    for (const char* szText : {"", "\n\n", "# nobody yet\n"}) {
        writeFile(path(), szText, 0600);
        EXPECT_EQ(path() + " holds no user: add one with luxtune-sim passwd " + path() + " USER",
                  loadError(path()))
            << szText;
    }
}

// Each bad line sits on line 3, after a comment and a good user.
TEST_F(ServeUsersFile, NamesTheMalformedLine) {
    const std::string kMd5(kAliceMd5), kSha(kAliceSha256);
    // The same MD5 in uppercase hex, refused even though it names the same bytes.
    const std::string kMd5Upper = "DDEE9E4043D76BEE0216F8CEC0BD95C7";
    const struct {
        std::string strLine;
        const char* szSays;
    } kCases[] = {
        {"bob:luxtune-sim:" + kMd5, "expected user:realm:md5-digest:sha256-digest"},
        {"bob:luxtune-sim:" + kMd5 + ":" + kSha + ":x", "the ONVIF password is not"},
        {"bob:luxtune-sim:" + kMd5 + ":" + kSha + ":cHc=:x", "expected user:realm"},
        {"bob:luxtune-sim:" + kMd5 + ":" + kSha + ":", "the ONVIF password is not"},
        {" ", "expected user:realm"},
        {"bob", "expected user:realm"},
        {"bob:other:" + kMd5 + ":" + kSha, "the realm is not 'luxtune-sim'"},
        {"bob::" + kMd5 + ":" + kSha, "the realm is not 'luxtune-sim'"},
        {"bob:luxtune-sim:" + kMd5Upper + ":" + kSha, "the MD5 digest is not 32 lowercase hex"},
        {"bob:luxtune-sim:" + kMd5.substr(1) + ":" + kSha, "the MD5 digest is not 32"},
        {"bob:luxtune-sim:" + kMd5 + "0:" + kSha, "the MD5 digest is not 32"},
        {"bob:luxtune-sim:" + kMd5 + ":" + kSha.substr(0, 63) + "g", "the SHA-256 digest is not"},
        {"bob:luxtune-sim:" + kMd5 + ":" + kSha + "\r", "the SHA-256 digest is not"},
        {"bob:luxtune-sim:" + kMd5 + ":" + kMd5, "the SHA-256 digest is not"},
        {":luxtune-sim:" + kMd5 + ":" + kSha, "the user name must be 1 to 64 bytes"},
        {std::string(65, 'b') + ":luxtune-sim:" + kMd5 + ":" + kSha, "the user name must be"},
        {"b\tb:luxtune-sim:" + kMd5 + ":" + kSha, "the user name must be"},
        {std::string("b\0b:luxtune-sim:", 16) + kMd5 + ":" + kSha, "the user name must be"},
        {kAliceLine, "alice again (first on line 2)"},
    };
    for (const auto& c : kCases) {
        writeFile(path(), "# users\n" + kAliceLine + "\n" + c.strLine + "\n" + kAliceLine, 0600);
        EXPECT_THAT(loadError(path()), HasSubstr(path() + " line 3: " + c.szSays)) << c.strLine;
    }
}

// The same checks on a text, without the file: a text of comments alone is no error there.
TEST_F(ServeUsersFile, ParseChecksLinesAndAcceptsNoUsers) {
    // parse takes the text and a name for its messages; unlike load, a text without users gives
    // zero entries, yet a bad line still throws.
    EXPECT_EQ(0u, UsersFile::parse("# none\n", "text").size());
    EXPECT_THROW(UsersFile::parse("\n\nbad\n", "text"), std::runtime_error);
    EXPECT_EQ(1u, UsersFile::parse(kAliceLine, "text").size());
}

namespace {

struct PasswdRun {
    // Stays -1 when the command did not exit normally.
    int nExit = -1;
    std::string strOut;
    std::string strErr;
};

// `luxtune-sim [p_strOptions] passwd <p_strArgs>` with p_strInput on standard input; killed
// after 60 s, so a program that hangs fails the test instead of stopping the suite.
PasswdRun runPasswd(const TestRoot& p_objRoot, const std::string& p_strArgs,
                    const std::string& p_strInput, const std::string& p_strOptions = "") {
    std::string strIn = p_objRoot.path() + "/.stdin", strOut = p_objRoot.path() + "/.stdout",
                strErr = p_objRoot.path() + "/.stderr";
    writeFile(strIn, p_strInput, 0600);
    // Unsetting LUXTUNE_ROOT keeps the caller's environment out of the run; the paths are
    // single-quoted for the shell, while p_strArgs and p_strOptions go in as given, so callers
    // quote their own words.
    std::string strCommand = std::string("env -u LUXTUNE_ROOT timeout -s KILL 60 ") +
                             LUXTUNE_SIM_LAUNCHER + " '" + LUXTUNE_SIM_BINARY + "' " +
                             p_strOptions + " passwd " + p_strArgs + " <'" + strIn + "' >'" +
                             strOut + "' 2>'" + strErr + "'";
    int nStatus = system(strCommand.c_str());
    PasswdRun stRun{WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1, readText(strOut),
                    readText(strErr)};
    EXPECT_THAT(stRun.strErr, Not(HasSubstr("Sanitizer")));
    EXPECT_THAT(stRun.strErr, Not(HasSubstr("runtime error:")));
    // 137 is 128 plus 9, the number of SIGKILL, the status timeout reports when it killed the
    // program.
    EXPECT_NE(137, stRun.nExit) << "killed after 60 s: " << strCommand;
    return stRun;
}

class ServePasswd : public ServeUsersFile {
  protected:
    // Path and user are quoted as separate shell words, so a user with a tab or '#' arrives intact
    // and an empty user arrives as an empty argument.
    PasswdRun passwd(const std::string& p_strUser, const std::string& p_strInput) {
        return runPasswd(m_objRoot, "'" + path() + "' '" + p_strUser + "'", p_strInput);
    }
};

}  // namespace

TEST_F(ServePasswd, MakesAnOwnerOnlyFileThatLoads) {
    PasswdRun stRun = passwd("alice", "correct horse\n");
    EXPECT_EQ(0, stRun.nExit) << stRun.strErr;
    EXPECT_EQ("alice added\n", stRun.strOut);
    EXPECT_EQ("", stRun.strErr);
    EXPECT_EQ(kAliceLine + "\n", readText(path()));
    EXPECT_EQ(0600u, modeOf(path()));
    EXPECT_NE(nullptr, UsersFile::load(path()).find("alice"));
    // After a success no "users.txt.new" is left beside the users file.
    EXPECT_NE(0, access(path("users.txt.new").c_str(), F_OK));
}

// --onvif keeps the password itself (Base64) as a fifth field, for WS-Security; a later change
// without it drops the field again.
TEST_F(ServePasswd, OnvifFieldOnlyWhenAskedFor) {
    // --onvif comes before the file and user arguments.
    PasswdRun stRun = runPasswd(m_objRoot, "--onvif '" + path() + "' alice", "correct horse\n");
    EXPECT_EQ(0, stRun.nExit) << stRun.strErr;
    // The fifth field is the Base64 text the test expects, and load hands back the plain password
    // from it.
    EXPECT_EQ(kAliceLine + ":Y29ycmVjdCBob3JzZQ==\n", readText(path()));
    EXPECT_EQ(0600u, modeOf(path()));
    const UsersFile objUsers = UsersFile::load(path());
    const UserEntry* pAlice = objUsers.find("alice");
    ASSERT_NE(nullptr, pAlice);
    EXPECT_EQ("correct horse", pAlice->strOnvifPassword);

    // Running again without --onvif reports "changed" and writes the four-field line, so load
    // finds no ONVIF password.
    stRun = passwd("alice", "correct horse\n");
    EXPECT_EQ("alice changed\n", stRun.strOut);
    EXPECT_EQ(kAliceLine + "\n", readText(path()));
    const UsersFile objAgain = UsersFile::load(path());
    ASSERT_NE(nullptr, objAgain.find("alice"));
    EXPECT_EQ("", objAgain.find("alice")->strOnvifPassword);
}

TEST_F(ServePasswd, ChangesOneUserAndKeepsEveryOtherLine) {
    const std::string strHead = "# lab\n" + lineFor("bob", "b") + "\n\n";
    const std::string strTail = "# carol next\n" + lineFor("carol", "c");  // no line end
    // Comment, bob, blank line, alice and a commented carol with no final line end, so the change
    // has neighbours on both sides.
    writeFile(path(), strHead + lineFor("alice", "old") + "\n" + strTail, 0600);
    PasswdRun stRun = passwd("alice", "correct horse\n");
    EXPECT_EQ(0, stRun.nExit) << stRun.strErr;
    EXPECT_EQ("alice changed\n", stRun.strOut);
    // alice's line is replaced where it stood, every other line is kept byte for byte, and the
    // last line gains its line end.
    EXPECT_EQ(strHead + kAliceLine + "\n" + strTail + "\n", readText(path()));

    // A new user is appended after the last line.
    stRun = passwd("dave", "d\n");
    EXPECT_EQ("dave added\n", stRun.strOut);
    EXPECT_EQ(strHead + kAliceLine + "\n" + strTail + "\n" + lineFor("dave", "d") + "\n",
              readText(path()));
    EXPECT_EQ(0600u, modeOf(path()));
}

// One line without its end; everything else in it is the password.
TEST_F(ServePasswd, ThePasswordIsTheFirstLineAsTyped) {
    const struct {
        const char* szInput;
        const char* szPassword;
    } kCases[] = {
        {"correct horse\n", "correct horse"},
        {"correct horse", "correct horse"},
        {"correct horse\r\n", "correct horse"},
        {" spaced out \nsecond line\n", " spaced out "},
        {"p:w#d\n", "p:w#d"},
    };
    for (const auto& c : kCases) {
        ASSERT_EQ(0, passwd("alice", c.szInput).nExit) << c.szInput;
        EXPECT_EQ(lineFor("alice", c.szPassword) + "\n", readText(path())) << c.szInput;
    }
    // 1024 bytes is the longest password taken; 1025 is refused in RefusalsLeaveTheFileAsItWas.
    std::string strLongest(1024, 'p');
    ASSERT_EQ(0, passwd("alice", strLongest + "\n").nExit);
    EXPECT_EQ(lineFor("alice", strLongest) + "\n", readText(path()));
}

TEST_F(ServePasswd, RefusalsLeaveTheFileAsItWas) {
    const std::string strOld = kAliceLine + "\n";
    const struct {
        std::string strUser;
        std::string strInput;
        const char* szSays;
    } kCases[] = {
        {"bob", "\n", "error: the password is empty"},
        {"bob", "\r\n", "error: the password is empty"},
        {"bob", "", "error: no password on standard input"},
        {"bob", std::string(1025, 'p') + "\n", "error: the password is longer than 1024 bytes"},
        {"a:b", "pw\n", "error: a user name is 1 to 64 bytes"},
        {"#bob", "pw\n", "error: a user name is"},
        {"", "pw\n", "error: a user name is"},
        {std::string(65, 'b'), "pw\n", "error: a user name is"},
        {"b\tb", "pw\n", "error: a user name is"},
    };
    for (const auto& c : kCases) {
        // Every case starts from the same file, and each refusal must exit 1, print nothing on
        // standard output, leave the file unchanged and leave no "users.txt.new".
        writeFile(path(), strOld, 0600);
        PasswdRun stRun = passwd(c.strUser, c.strInput);
        EXPECT_EQ(1, stRun.nExit) << c.szSays;
        EXPECT_EQ("", stRun.strOut);
        EXPECT_THAT(stRun.strErr, HasSubstr(c.szSays));
        EXPECT_EQ(strOld, readText(path()));
        EXPECT_NE(0, access(path("users.txt.new").c_str(), F_OK)) << c.szSays;
    }
    // One argument instead of FILE USER gives the usage text; three arguments also exit 1.
    EXPECT_THAT(runPasswd(m_objRoot, "'" + path() + "'", "pw\n").strErr,
                HasSubstr("usage: luxtune-sim passwd [--onvif] FILE USER"));
    EXPECT_EQ(1, runPasswd(m_objRoot, "'" + path() + "' a b", "pw\n").nExit);
}

// The server would refuse these files; passwd refuses them too rather than fix them.
TEST_F(ServePasswd, RefusesFilesTheServerRefuses) {
    const std::string strOld = kAliceLine + "\n";
    // A mode the server refuses is refused here too, and passwd does not chmod the file.
    writeFile(path(), strOld, 0644);
    PasswdRun stRun = passwd("bob", "pw\n");
    EXPECT_EQ(1, stRun.nExit);
    EXPECT_THAT(stRun.strErr, HasSubstr("may be read by others (mode 0644); chmod 600"));
    EXPECT_EQ(0644u, modeOf(path()));

    writeFile(path(), strOld + "bob\n", 0600);
    EXPECT_THAT(passwd("bob", "pw\n").strErr, HasSubstr(path() + " line 2: expected"));
    EXPECT_EQ(strOld + "bob\n", readText(path()));

    ASSERT_EQ(0, unlink(path().c_str()));
    writeFile(path("real.txt"), strOld, 0600);
    // With a link at the path, the file it points to is left untouched.
    ASSERT_EQ(0, symlink(path("real.txt").c_str(), path().c_str()));
    EXPECT_THAT(passwd("bob", "pw\n").strErr, HasSubstr("is a symbolic link"));
    EXPECT_EQ(strOld, readText(path("real.txt")));

    ASSERT_EQ(0, unlink(path().c_str()));
    // The FIFO must be refused rather than waited on; a hang would end in runPasswd's 60 s kill.
    ASSERT_EQ(0, mkfifo(path().c_str(), 0600));
    EXPECT_THAT(passwd("bob", "pw\n").strErr, HasSubstr("is not a regular file"));
}

TEST_F(ServePasswd, RefusesAFileOfAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
    writeFile(path(), kAliceLine + "\n", 0600);
    ASSERT_EQ(0, chown(path().c_str(), 65534, 65534));
    PasswdRun stRun = passwd("alice", "pw\n");
    EXPECT_EQ(1, stRun.nExit);
    EXPECT_THAT(stRun.strErr, HasSubstr("belongs to uid 65534"));
    EXPECT_EQ(kAliceLine + "\n", readText(path()));
}

// The new file is made exclusively: one left by another run is not overwritten.
TEST_F(ServePasswd, WaitsForNoOtherRunAndClobbersNothing) {
    writeFile(path(), kAliceLine + "\n", 0600);
    // A side file already present is an error: neither it nor the users file changes.
    writeFile(path("users.txt.new"), "someone else's\n", 0600);
    PasswdRun stRun = passwd("bob", "pw\n");
    EXPECT_EQ(1, stRun.nExit);
    EXPECT_THAT(stRun.strErr, HasSubstr(path("users.txt.new") + " exists"));
    EXPECT_EQ("someone else's\n", readText(path("users.txt.new")));
    EXPECT_EQ(kAliceLine + "\n", readText(path()));
}

TEST_F(ServePasswd, TouchesNoDeviceRoot) {
    const std::string strDevice = path("device-root");
    // Even with --root and --device given, passwd neither creates the device root nor reports a
    // working root.
    PasswdRun stRun = runPasswd(m_objRoot, "'" + path() + "' alice", "correct horse\n",
                                "--root '" + strDevice + "' --device dome");
    EXPECT_EQ(0, stRun.nExit) << stRun.strErr;
    EXPECT_THAT(stRun.strErr, Not(HasSubstr("working root")));
    EXPECT_NE(0, access(strDevice.c_str(), F_OK));
    EXPECT_EQ(kAliceLine + "\n", readText(path()));
    // -q leaves standard output empty while the change still succeeds.
    stRun = runPasswd(m_objRoot, "'" + path() + "' alice", "correct horse\n", "-q");
    EXPECT_EQ("", stRun.strOut);
}
