#!/bin/bash
# SPDX-License-Identifier: Apache-2.0
# Runs the shell examples of README.md (its ```sh blocks) so that none can rot: each block in a
# fresh folder of its own, command by command, in one shell (a variable set by one command is
# there for the next), with the build's binaries. A command fails the test when it ends with a
# status other than 0 (or than N when its comment says "# exits N"), or when its comment says
# "# prints TEXT" and it prints something else.
#
# Which commands run, and how (the README's contribution notes say the same):
#   - Skipped, because CI runs them itself: commands starting with `sh scripts/`, `make` or
#     `cmake` (scripts/test.sh, .ci/run), and the blocks under "## Install and use" and
#     "### The JSON API client", which Install.ReadmeCommands and Examples.ApiClient run.
#   - The block's folder has the source's examples/ (linked) and build/tools/luxtune-sim, with
#     the manual page and bash completion the build wrote beside it.
#   - `build/tools/luxtune-sim` is the built program. Its `serve` runs in the background on
#     loopback on a free port (--listen ADDR:PORT becomes 127.0.0.1:0, a missing --listen too),
#     and `curl` reaches it under the port the README names (8080 without --listen), with
#     --fail (an HTTP error is a failure) and a time limit. A block that calls curl and starts
#     no server gets `luxtune-sim serve` first. At the block's end every server is sent SIGTERM
#     and must end with 143.
#   - Paths under /tmp/ are moved into the block's folder; TMPDIR is that folder's tmp.
#   - password.txt (mode 0600) and $PASSWORD hold a password; a command whose comment says
#     "# on a terminal" gets it on standard input, as typed; any other reads /dev/null.
#   - Each block has 300 s.
#   check_readme_examples.sh <build dir> <source dir>
set -eu -o pipefail
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$2" && pwd)
SIM="$BUILD/tools/luxtune-sim"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/luxtune-readme-examples-XXXXXX")
cleanup() {
    local state
    for state in "$WORK"/b*/state; do
        stop_servers "$state" >/dev/null 2>&1 || true
    done
    rm -rf "$WORK"
}
trap cleanup EXIT
REAL_CURL=$(command -v curl)
PASSWORD_TEXT="readme example password"
# Blocks another test runs as written, by the heading they stand under.
covered_by() {
    case $1 in
        "## Install and use") echo Install.ReadmeCommands ;;
        "### The JSON API client") echo Examples.ApiClient ;;
        *) return 1 ;;
    esac
}

# ---- the blocks: one folder each, with its line, its heading and one file per command
extract() {
    awk -v work="$WORK" '
        /^#+ / && !inside { heading = $0 }
        /^```sh[ \t]*$/ && !inside {
            inside = 1; ncmd = 0; pending = ""; dir = sprintf("%s/b%03d", work, ++block)
            system("mkdir -p \"" dir "/cmd\"")
            print NR > (dir "/line"); close(dir "/line")
            print heading > (dir "/heading"); close(dir "/heading")
            next
        }
        inside && /^```/ { inside = 0; next }
        inside {
            if (pending == "") { text = $0; first = NR } else { text = pending "\n" $0 }
            if ($0 ~ /\\$/) { pending = text; next }
            pending = ""
            if (text ~ /^[ \t]*(#.*)?$/) next
            file = sprintf("%s/cmd/%03d", dir, ++ncmd)
            print first > (file ".line"); close(file ".line")
            print text > file; close(file)
        }' "$SRC/README.md"
}

is_ci_step() {
    [[ $1 =~ ^[[:space:]]*(sh[[:space:]]+scripts/|make([[:space:]]|$)|cmake([[:space:]]|$)) ]]
}

# ---- the stand-ins for luxtune-sim and curl that the blocks call
write_tools() {
    mkdir -p "$WORK/bin"
    cat >"$WORK/bin/luxtune-sim" <<'EOF'
#!/bin/bash
# The built luxtune-sim; a serve command goes to the background on a free loopback port.
set -u
is_serve=0
for word in "$@"; do
    [ "$word" = passwd ] && exec "$README_SIM" "$@"
    [ "$word" = serve ] && is_serve=1
done
[ "$is_serve" = 1 ] || exec "$README_SIM" "$@"
args=() port=8080 listen=0 previous=
for word in "$@"; do
    if [ "$previous" = --listen ]; then
        port=${word##*:} listen=1 word=127.0.0.1:0
    fi
    args+=("$word")
    [ "$word" = serve ] && [ "$listen" = 0 ] && [[ " $* " != *" --listen "* ]] &&
        args+=(--listen 127.0.0.1:0)
    previous=$word
done
n=$(ls "$README_STATE" | grep -c '\.out$' || true)
log="$README_STATE/server$n"
( "$README_SIM" "${args[@]}" >"$log.out" 2>"$log.err" </dev/null & echo $! >"$log.pid"
  wait $!; echo $? >"$log.status" ) >/dev/null 2>&1 </dev/null &
for _ in $(seq 300); do
    grep -q '^serving ' "$log.out" 2>/dev/null && break
    [ -f "$log.status" ] && break
    sleep 0.1
done
line=$(grep '^serving ' "$log.out" 2>/dev/null) || {
    echo "the server did not start: $*" >&2; cat "$log.err" >&2; exit 1; }
echo "$port ${line##*:}" | sed 's#/$##' >"$log.port"
echo "$line"
EOF
    cat >"$WORK/bin/curl" <<'EOF'
#!/bin/bash
# curl to the README's ports, reaching the servers where they really listen.
args=()
for word in "$@"; do
    for map in "$README_STATE"/*.port; do
        [ -f "$map" ] || continue
        read -r named real <"$map"
        [ "$named" != 0 ] || continue
        while [[ $word =~ ^(.*127\.0\.0\.1:)$named([^0-9].*)?$ ]]; do
            word="${BASH_REMATCH[1]}$real${BASH_REMATCH[2]}"
        done
    done
    args+=("$word")
done
exec "$README_CURL" --fail --max-time 30 "${args[@]}"
EOF
    chmod +x "$WORK/bin/luxtune-sim" "$WORK/bin/curl"
}

# Every server a block started: SIGTERM, then up to 10 s; each must have ended with 143.
stop_servers() {
    local state=$1 pidfile status=0 log
    for pidfile in "$state"/server*.pid; do
        [ -f "$pidfile" ] || continue
        log=${pidfile%.pid}
        kill -TERM "$(cat "$pidfile")" 2>/dev/null || true
        for _ in $(seq 100); do
            [ -f "$log.status" ] && break
            sleep 0.1
        done
        if [ ! -f "$log.status" ]; then
            kill -KILL "$(cat "$pidfile")" 2>/dev/null || true
            echo "a server did not end on SIGTERM" >&2
            status=1
        elif [ "$(cat "$log.status")" != 143 ]; then
            echo "a server ended with $(cat "$log.status"), not 143:" >&2
            cat "$log.err" >&2
            status=1
        fi
        rm -f "$pidfile"
    done
    return "$status"
}

# ---- one block, run in its folder by a shell of its own (bounded by the caller)
run_block() {
    local dir=$1 box="$1/run" file text line expected input status want ran=0
    mkdir -p "$box/build/tools" "$box/tmp" "$dir/state"
    cp "$WORK/bin/luxtune-sim" "$box/build/tools/luxtune-sim"
    # The manual page and completion the build wrote beside the program.
    for file in luxtune-sim.1 luxtune-sim.bash; do
        if [ -f "$(dirname "$SIM")/$file" ]; then
            ln -s "$(dirname "$SIM")/$file" "$box/build/tools/$file"
        fi
    done
    ln -s "$SRC/examples" "$box/examples"
    printf '%s\n' "$PASSWORD_TEXT" >"$box/password.txt"
    chmod 600 "$box/password.txt"
    cd "$box"
    export TMPDIR="$box/tmp" PASSWORD="$PASSWORD_TEXT" README_STATE="$dir/state" \
        README_SIM="$SIM" README_CURL="$REAL_CURL" PATH="$WORK/bin:$PATH"
    if grep -q 'curl ' "$dir"/cmd/??? && ! grep -q 'luxtune-sim.* serve' "$dir"/cmd/???; then
        build/tools/luxtune-sim serve >/dev/null
    fi
    for file in "$dir"/cmd/???; do
        text=$(cat "$file")
        line=$(cat "$file.line")
        if is_ci_step "$text"; then
            echo "  line $line: skipped (a CI step)"
            continue
        fi
        text=${text//\/tmp\//$box/tmp/}
        input=/dev/null
        [[ $text == *"# on a terminal"* ]] && input="$box/password.txt"
        echo "  line $line: ${text%%$'\n'*}"
        status=0 want=0
        [[ $text =~ \#.*exits[[:space:]]+([0-9]+) ]] && want=${BASH_REMATCH[1]}
        eval "$text" <"$input" >"$dir/out" 2>"$dir/err" || status=$?
        if [ "$status" -ne "$want" ]; then
            echo "README.md line $line ended with $status, not $want:" >&2
            cat "$dir/out" "$dir/err" >&2
            return 1
        fi
        ran=$((ran + 1))
        if [[ $text =~ \#[[:space:]]*prints[[:space:]]+(.*)$ ]]; then
            expected=${BASH_REMATCH[1]%\"}
            expected=${expected#\"}
            if [ "$(cat "$dir/out")" != "$expected" ]; then
                echo "README.md line $line printed '$(cat "$dir/out")', not '$expected'" >&2
                return 1
            fi
        fi
    done
    echo "$ran" >"$dir/ran"
    stop_servers "$dir/state"
}

extract
write_tools
export -f run_block stop_servers is_ci_step
export WORK SRC SIM REAL_CURL PASSWORD_TEXT
ran=0
for dir in "$WORK"/b???; do
    heading=$(cat "$dir/heading")
    echo "README.md line $(cat "$dir/line") ($heading)"
    if test=$(covered_by "$heading"); then
        echo "  skipped: $test runs this block"
        continue
    fi
    timeout 300 bash -c 'set -u -o pipefail; run_block "$1"' run_block "$dir" ||
        { echo "README.md: the block at line $(cat "$dir/line") failed" >&2; exit 1; }
    ran=$((ran + $(cat "$dir/ran")))
done
[ "$ran" -gt 0 ] || { echo "no shell example of README.md drives the built program" >&2; exit 1; }
echo "README.md: every shell example that drives the built program ran ($ran commands)"
