// SPDX-License-Identifier: Apache-2.0
/// @file
/// @brief Device framework services used by libluxtune: locks, log files, file access, the
/// worker thread, timers, device time, machine information, module configuration, string
/// helpers, the lens and stream parameter records and the shell command runner.
///
/// The framework is outside libluxtune: on a camera the SoC vendor's firmware SDK supplies it,
/// on a development machine the stand-in under sim/framework. This header declares what the
/// library uses and nothing more; a vendor's header must declare the same. Every path handed to
/// the framework is a device path ("/mnt/mtd/..."); where it lies is the framework's business.
/// tests/conformance checks a framework against what the library expects of it.
#pragma once

#include <stdio.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ZqFunction.h"
#include "ZqTypes.h"

// ---------------------------------------------------------------------------------------------
// Locks

/// A mutex; not recursive: one thread must not take it twice.
class ZqMutex {
  public:
    /// Takes the mutex, waiting for it; the place is for the framework's diagnostics.
    void Lock(const char* p_szFile, int p_nLine);
    /// Releases the mutex.
    void Unlock(const char* p_szFile, int p_nLine);

  private:
    std::mutex m_mutex;
};

/// Scope guard: locks in the constructor, unlocks when the scope ends.
class ZqMutexManager {
  public:
    /// Locks p_objMutex (see ZqMutex::Lock).
    ZqMutexManager(ZqMutex& p_objMutex, const char* p_szFile, int p_nLine);
    /// Unlocks it.
    ~ZqMutexManager();
    /// Not copyable.
    ZqMutexManager(const ZqMutexManager&) = delete;
    /// Not copyable.
    ZqMutexManager& operator=(const ZqMutexManager&) = delete;

  private:
    ZqMutex& m_objMutex;
    const char* m_szFile;
    int m_nLine;
};

// ---------------------------------------------------------------------------------------------
// Log files

/// @brief Appends tagged entries to a log file.
///
/// When the file grows past p_nMaxSize bytes it is rotated: "<path>.1" ... "<path>.<p_nMaxFiles>"
/// keep the older contents, the oldest is dropped.
class ZqLogger {
  public:
    /// @brief Names the log file and its rotation.
    /// @return True when the logger is ready.
    bool init(const std::string& p_strPath, int p_nMaxSize, int p_nMaxFiles);
    /// One entry: "<yyyy-mm-dd hh:mm:ss> <tag> <text>", ended by a line feed when the text has
    /// none.
    void writeLog(const std::string& p_strTag, const std::string& p_strText);

  private:
    void rotate(const std::string& p_strPath);

    std::string m_strPath;  // mapped path
    int m_nMaxSize = 0;
    int m_nMaxFiles = 0;
};

// ---------------------------------------------------------------------------------------------
// Files

/// @brief A file of the device, opened by device path.
///
/// What libluxtune relies on: a failed open leaves the object closed, and a closed object moves
/// nothing (read and write return 0 or less and leave the buffer alone, getLength gives 0 or
/// less); counts are what was really moved. Nothing more is assumed: open may follow a symbolic
/// link at the name and may wait on a FIFO, as a plain open(2) does, so the library checks a
/// file itself before and after handing its name to open.
class ZqFile {
  public:
    /// Open modes, or-ed together.
    enum {
        modeRead = 1,       ///< read
        modeWrite = 2,      ///< write
        modeTruncate = 64,  ///< with modeWrite: create or empty the file (66)
    };

    /// A closed file.
    ZqFile() = default;
    /// Closes the file.
    ~ZqFile();
    /// Not copyable.
    ZqFile(const ZqFile&) = delete;
    /// Not copyable.
    ZqFile& operator=(const ZqFile&) = delete;

    /// Opens a file (closing the one open before) with modeRead (1) or modeWrite |
    /// modeTruncate (66). @return True when open.
    bool open(const std::string& p_strPath, int p_nMode);
    /// Closes the file, if open.
    void close();

    /// Reads up to p_nLen bytes: the count read; 0 when the file is not open (the buffer is then
    /// untouched).
    int read(void* p_pBuf, u32 p_nLen);
    /// Writes p_nLen bytes: the count written; 0 when the file is not open.
    int write(const void* p_pBuf, u32 p_nLen);
    /// The file's length in bytes; -1 when the file is not open.
    INT64 getLength();
    /// Appends all lines of the file from the current position, without their line ends; false
    /// when the file is not open.
    bool ReadLines(std::vector<std::string>& p_vecLines);
    /// The open file's stream, or null.
    FILE* getFileHandle() { return m_pFile; }

    /// The next line of p_pFile without its line end; the empty text at the end or on no file.
    static std::string ReadOneLine(FILE* p_pFile);

  private:
    FILE* m_pFile = nullptr;
    std::string m_strDevicePath;
    std::string m_strPath;  // where the file lies on this machine
};

// ---------------------------------------------------------------------------------------------
// Thread

/// A worker that runs its body again and again, after each return, until stop().
class GThread {
  public:
    /// A stopped worker: p_fnOnStart runs first on the thread, then p_fnBody again and again,
    /// then p_fnOnStop.
    GThread(const function<int>& p_fnBody, const std::string& p_strName,
            const function<int>& p_fnOnStart, const function<int>& p_fnOnStop);
    /// Stops the thread.
    ~GThread();
    /// Not copyable.
    GThread(const GThread&) = delete;
    /// Not copyable.
    GThread& operator=(const GThread&) = delete;

    /// Starts the thread; false when already running or the thread cannot be created.
    bool start();
    /// Returns after the thread has ended; true also when it was not running. False when called
    /// from the thread itself (it then ends after the current pass).
    bool stop();
    /// A body that does nothing (returns 0), for the start and stop callables.
    static int emptyFun();

  private:
    void run();

    function<int> m_fnBody;
    function<int> m_fnOnStart;
    function<int> m_fnOnStop;
    std::string m_strName;
    std::thread m_thread;
    std::mutex m_mutex;  // start and stop
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bRunning{false};
};

// ---------------------------------------------------------------------------------------------
// Time

/// A pause of a fixed length. The simulated framework scales every pause by a factor that tests
/// and the simulated camera can shrink (see ZqSim.h).
class CorvaneTime {
  public:
    /// A pause of p_nSec seconds and p_nUsec microseconds.
    CorvaneTime(long p_nSec, long p_nUsec) : m_nSec(p_nSec), m_nUsec(p_nUsec) {}
    /// Sleeps that long on the calling thread.
    void wait() const;

  private:
    long m_nSec;
    long m_nUsec;
};

/// The device's local time as eight 16-bit fields.
struct ZqTimeFields {
    u16 year;         ///< the year, such as 2026
    u16 month;        ///< 1 to 12
    u16 day;          ///< 1 to 31
    u16 weekday;      ///< 0 (Sunday) to 6
    u16 hour;         ///< fifth field: 0 to 23
    u16 minute;       ///< sixth field: 0 to 59
    u16 second;       ///< 0 to 60
    u16 millisecond;  ///< 0 to 999
};

/// The device's clock.
class ZqDeviceTime {
  public:
    /// The local time now.
    static ZqTimeFields getCurrentTime();
};

// ---------------------------------------------------------------------------------------------
// Machine information and module configuration

/// A device type number of the machine information.
class DeviceType {
  public:
    /// The device types libluxtune knows.
    enum {
        IPCAMERA = 1,                            ///< IP camera (bullet)
        IPDOME = 4,                              ///< IP dome
        LPR = 8,                                 ///< licence-plate recognition camera
        IPP = 9,                                 ///< IPP device
        HUMAN_TEMPERATURE = 11,                  ///< body-temperature camera
        THERMAL_DEVICE = 13,                     ///< thermal camera (its one channel is camera 2)
        THERMAL_DOUBLE_SENSOR_DEVICE = 14,       ///< thermal and visible sensor
        FISHEYE = 15,                            ///< fisheye camera
        FACE_DETECT = 16,                        ///< face-detection camera
        THERMAL_DOUBLE_SENSOR_DOME_DEVICE = 17,  ///< thermal and visible dome
        BINOCULAR_DEVICE = 18,                   ///< binocular camera
        THERMAL_IPDOME = 19,                     ///< thermal dome
        DOMECORE = 20,                           ///< dome core
        VEHICLE_DETECT = 22,                     ///< vehicle-detection camera
        DOMECORE_THERMAL_DEVICE = 23,            ///< thermal dome core
        AIMULTI_OBJECT_DETECT = 104,             ///< multi-object detection camera
    };

    /// Sets the type number.
    void setDeviceTypeId(int p_nId) { m_nId = p_nId; }
    /// The type number (0 until set).
    int getDeviceTypeId() const { return m_nId; }

  private:
    int m_nId = 0;
};

/// The factory machine information. An unparsed MachineInfo reports device type 0.
class MachineInfo {
  public:
    /// The device type number (see DeviceType).
    int getDeviceType() const { return m_nDeviceType; }
    /// The hardware model, such as "Hi3516AV200".
    const std::string& getHardwareModel() const { return m_strHardwareModel; }
    /// The hardware code.
    const std::string& getHardwareCode() const { return m_strHardwareCode; }

    /// Sets the device type number.
    void setDeviceType(int p_nType) { m_nDeviceType = p_nType; }
    /// Sets the hardware model.
    void setHardwareModel(const std::string& p_str) { m_strHardwareModel = p_str; }
    /// Sets the hardware code.
    void setHardwareCode(const std::string& p_str) { m_strHardwareCode = p_str; }

  private:
    int m_nDeviceType = 0;
    std::string m_strHardwareModel;
    std::string m_strHardwareCode;
};

/// Reads the machine information file, an INI text of "name=value" lines ("[section]" headers
/// and "#" comments are passed over): device_type (decimal), hardware_model, hardware_code.
class SystemInfoParser {
  public:
    /// Fills p_objInfo from the file at the device path p_strPath. False when the file cannot be
    /// read or holds no valid device_type; p_objInfo then keeps what it held.
    static bool parseMachineInfo(const std::string& p_strPath, MachineInfo& p_objInfo);
};

/// @brief One module of the module configuration: what ISensorController::init starts a channel
/// with.
class ModuleConfigure {
  public:
    /// The module id: the channel's sensor type.
    int getModuleId() const { return m_nModuleId; }
    /// The detail text, items "(name=value)" such as "(max_scheme=4)(lensId=3)".
    const std::string& getDetail() const { return m_strDetail; }
    /// The parameters text.
    const std::string& getParameters() const { return m_strParameters; }

    /// Sets the module id.
    void setModuleId(int p_nId) { m_nModuleId = p_nId; }
    /// Sets the detail text.
    void setDetail(const std::string& p_str) { m_strDetail = p_str; }
    /// Sets the parameters text.
    void setParameters(const std::string& p_str) { m_strParameters = p_str; }

  private:
    int m_nModuleId = 0;
    std::string m_strDetail;
    std::string m_strParameters;
};

/// @brief Reads the module configuration, an XML document:
/// @code{.xml}
///   <ModuleConfig>
///     <Module model="Hi3516AV200" code="A1" id="1">
///       <Detail>(max_scheme=4)(lensId=3)</Detail>
///       <Parameters>...</Parameters>
///     </Module>
///   </ModuleConfig>
/// @endcode
/// A Module is taken when its model and code attributes are absent or equal to those asked for.
class ModuleConfigureParser {
  public:
    /// Appends the modules taken, in document order, to p_vecModules. False when the document
    /// cannot be read or parsed; p_vecModules then gets nothing.
    static bool parse(const std::string& p_strPath, const std::string& p_strModel,
                      const std::string& p_strCode, std::vector<ModuleConfigure>& p_vecModules);
};

// ---------------------------------------------------------------------------------------------
// Strings

/// String helpers.
class StringHandler {
  public:
    /// Cuts p_strText at every p_strDelimiter and appends the pieces to p_vecPieces; pieces keep
    /// their order, empty pieces included. An empty text gives no piece.
    static void split(const std::string& p_strText, std::vector<std::string>& p_vecPieces,
                      const std::string& p_strDelimiter);

    /// The text read as a T (only int is provided).
    template <typename T>
    static T str2type(const std::string& p_strText);
};

/// The text read as a decimal int (0 when it holds none).
template <>
int StringHandler::str2type<int>(const std::string& p_strText);

// ---------------------------------------------------------------------------------------------
// Lens, stream and WDR parameter records

/// Lens lock settings. Fields may be read by one thread while another assigns the record.
class SensorZoomFocusParam {
  public:
    /// Lock disabled, positions 0.
    SensorZoomFocusParam() = default;
    /// A copy, field by field.
    SensorZoomFocusParam(const SensorZoomFocusParam& p_other) { *this = p_other; }
    /// Copies field by field (each field whole).
    SensorZoomFocusParam& operator=(const SensorZoomFocusParam& p_other) {
        m_bLockZoomFocusEnable.store(p_other.m_bLockZoomFocusEnable.load());
        m_nLockZoomValue.store(p_other.m_nLockZoomValue.load());
        m_nLockFocusValue.store(p_other.m_nLockFocusValue.load());
        return *this;
    }

    /// Whether the lens is locked: ISensorController::doIaCmd then sends no lens command.
    bool getLockZoomFocusEnable() const { return m_bLockZoomFocusEnable.load(); }
    /// Locks or unlocks the lens.
    void setLockZoomFocusEnable(bool p_b) { m_bLockZoomFocusEnable.store(p_b); }
    /// The locked zoom position.
    int getLockZoomValue() const { return m_nLockZoomValue.load(); }
    /// Sets the locked zoom position.
    void setLockZoomValue(int p_n) { m_nLockZoomValue.store(p_n); }
    /// The locked focus position.
    int getLockFocusValue() const { return m_nLockFocusValue.load(); }
    /// Sets the locked focus position.
    void setLockFocusValue(int p_n) { m_nLockFocusValue.store(p_n); }

  private:
    std::atomic<bool> m_bLockZoomFocusEnable{false};
    std::atomic<int> m_nLockZoomValue{0};
    std::atomic<int> m_nLockFocusValue{0};
};

/// @brief The limited-frames, WDR and LDC settings of a channel, from the host's video module.
///
/// ISensorController::init hides WDR when the mode id is 0 and the WDR limit 1, and shows LDC
/// when it is supported and switched on.
class LimitedFramesWDRModeParam {
  public:
    /// The limited-frames mode id (-1 unless set).
    int getLimitFramesModeId() const { return m_nLimitFramesModeId; }
    /// The WDR limit.
    int getLimitWdr() const { return m_nLimitWdr; }
    /// Whether LDC is supported.
    bool getLDCSupport() const { return m_bLDCSupport; }
    /// Whether LDC is switched on.
    bool getLDCSwitch() const { return m_bLDCSwitch; }

    /// Sets the limited-frames mode id.
    void setLimitFramesModeId(int p_n) { m_nLimitFramesModeId = p_n; }
    /// Sets the WDR limit.
    void setLimitWdr(int p_n) { m_nLimitWdr = p_n; }
    /// Sets whether LDC is supported.
    void setLDCSupport(bool p_b) { m_bLDCSupport = p_b; }
    /// Sets whether LDC is switched on.
    void setLDCSwitch(bool p_b) { m_bLDCSwitch = p_b; }

  private:
    int m_nLimitFramesModeId = -1;
    int m_nLimitWdr = 0;
    bool m_bLDCSupport = false;
    bool m_bLDCSwitch = false;
};

/// @brief One video stream, as the host's video module describes it.
///
/// On "Hi3516AV200" boards a stream of encoder type 1 at most 255 lines high makes
/// ISensorController::init switch the show-beaway flag off.
class AVStreamParam {
  public:
    /// The encoder type.
    int getVideoEncoderType() const { return m_nVideoEncoderType; }
    /// The picture height in lines.
    int getVideoHeight() const { return m_nVideoHeight; }
    /// Sets the encoder type.
    void setVideoEncoderType(int p_n) { m_nVideoEncoderType = p_n; }
    /// Sets the picture height.
    void setVideoHeight(int p_n) { m_nVideoHeight = p_n; }

  private:
    int m_nVideoEncoderType = 0;
    int m_nVideoHeight = 0;
};

// ---------------------------------------------------------------------------------------------
// Shell

/// @brief Runs p_szCommand with /bin/sh and waits for it at most p_nTimeoutSec seconds (then kills
/// it).
///
/// Device paths in the command (words starting with "/", except system folders such as /dev and
/// /bin) are mapped like every other path.
/// @return The command's exit status, -1 when it could not run or ran out of time.
int sy_system(const char* p_szCommand, int p_nTimeoutSec);
