// SPDX-License-Identifier: Apache-2.0
/// @file
/// @brief ISensorController: the image-sensor control of one camera channel.
///
/// The host constructs one controller per channel, binds it with setChannelID and
/// setVideoStreamModule, starts it with init and drives every image setting through it.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SensorDef.h"
#include "SensorKeys.h"
#include "VideoStreamModule.h"
#include "ZqFramework.h"
#include "sensor.h"

namespace luxtune {
class ControllerInternals;
namespace report {
struct Site;
}
}  // namespace luxtune

/// @brief The image-sensor control of one camera channel.
///
/// Every image setting is a key (SensorKey) with a 32-bit value. The controller sends each value
/// to the ISP control library through its row of the key-command table, keeps every setting per
/// scheme (a complete set of values) and stores the user schemes on flash.
///
/// One controller per channel: setChannelID, setVideoStreamModule, init, the get and set
/// operations from any host thread, uinit (init may follow again); the scheduler thread switches
/// schemes without waiting for the host.
/// @see @ref host_contract "The host contract" on the main page: call sequence, schemes, threads
/// and locks, restarts and return conventions.
class LUXTUNE_API ISensorController {
  public:
    /// @brief Creates the scheduler thread object ("SensorThread", not started) and reads the
    /// machine information ("/mnt/mtd/code/factory_setting/machineinfo.ini"), whose device type
    /// setChannelID and notifyToVideo use. The controller is camera 1 until setChannelID.
    ISensorController();
    /// @brief Stops and deletes the scheduler thread, and frees whatever uinit has not freed.
    ///
    /// No other thread may use the controller any more; the host normally calls uinit first.
    ~ISensorController();
    /// Not copyable: a controller owns its thread, arrays and files.
    ISensorController(const ISensorController&) = delete;
    /// Not copyable.
    ISensorController& operator=(const ISensorController&) = delete;

    /// @name Initialisation and tear-down
    /// Not concurrently with any other operation on the same controller. They take the scheme
    /// lock, not the controller mutex.
    /// @{

    /// @brief Starts the controller on its channel's module configuration.
    ///
    /// In order: fills the configuration (initSysConf: scheme count, device type, merged UI
    /// style), derives the factory values from the dynamic style, allocates one array per scheme
    /// plus the factory values, checks the version file (scheme files of another parameter
    /// layout are deleted), creates missing scheme files from the factory values and loads them
    /// all, builds the key-command table, applies scheme 0 unless schemes follow time windows or
    /// day/night, runs one scheduler pass on the calling thread (which first waits about a
    /// second, except during a reset) and starts the scheduler thread, and finally reads the
    /// video module's stream and WDR/LDC facts for the styles built from then on. A failed step
    /// is reported and init goes on. When memory for the arrays runs out, the controller has none
    /// and every later operation fails cleanly. Called again without uinit, it tears down first.
    ///
    /// Takes the scheme lock for its whole run. A host thread, after setChannelID and
    /// setVideoStreamModule (resetParameters calls it too).
    /// @param p_objModuleConfigure the channel's module configuration: module id (the sensor
    ///        type), detail text of items "(name=value)" such as "(max_scheme=4)(lensId=3)",
    ///        parameters text
    /// @return Always true.
    bool init(const ModuleConfigure& p_objModuleConfigure);
    /// @brief Stops the controller: stops the scheduler thread, frees the scheme arrays, the
    /// key-command table and the configuration, and resets the current scheme to none and the
    /// parameter mode to 1.
    ///
    /// Does nothing before the first init; a second call frees nothing more. bInitialized stays
    /// set, so getSensorStatus still answers 1. The first shutter-adjust command afterwards
    /// passes the busy gate once (doIaCmdShutter). The thread is stopped first; then the scheme
    /// lock is taken, after any running switch or batch and any lock-free cache access has
    /// finished. A host thread.
    void uinit();

    /// @}

    /// @name Binding and state
    /// No lock.
    /// @{

    /// @brief Binds the controller to its camera channel, counted from 1 (camera 1 is ISP
    /// channel 0).
    ///
    /// On a device of type 13 (THERMAL_DEVICE) every controller becomes camera 2. Camera 2 of a
    /// device of type 13, 14, 17, 19 or 23 drives the thermal sensor: its scheme files are
    /// "sensor-thermal<scheme>.cfg", its style the thermal one. Before init, on the host's thread.
    void setChannelID(int p_nChannel);
    /// @brief The host's video module, which the controller notifies of some values and asks for
    /// stream facts.
    ///
    /// Not owned: it must stay valid until uinit has returned and for any later getUIStyleFile
    /// or notifyToVideo. Null (the default): notifications count as accepted and init asks for no
    /// facts. Before init, on the host's thread.
    void setVideoStreamModule(const VideoStreamModule* p_pModule);
    /// @brief Tells the host's video module a sensor parameter: (channel, key, value).
    ///
    /// The channel is 1 on a device of type 13, else the camera. During a scheduler pass (on the
    /// scheduler thread, or init's own pass) an exception from the module is reported and counts
    /// as a failed notification (-1); otherwise it reaches the caller. Any thread; the handlers
    /// call it from inside a batch.
    /// @param p_nKey a key, an ISP command id or a notification id such as
    ///        IA_CMD_UI_WDR_SWITCH_STATE
    /// @param p_nValue the value
    /// @return The module's status (0 when accepted); 0 without a module.
    int notifyToVideo(int p_nKey, int p_nValue);
    /// @brief The sensor type: the module id of the configuration init filled (0 before the first
    /// init; kept after uinit). Takes the scheme lock, as init rewrites the configuration.
    u32 getSensorType();
    /// @brief 1 once init has finished (also after uinit), else 0 (before the first init and
    /// while init runs). Any thread.
    int getSensorStatus();
    /// Kept for hosts that call it: it does nothing.
    void printDebugMsg();

    /// @}

    /// @name Key-command table
    /// Built by init before the scheduler thread starts and read-only afterwards: no lock.
    /// @{

    /// @brief Looks a key up in a key-command table and copies its row.
    /// @param p_pMap the table, read up to the controller's table size (165 rows once init has
    ///        built its table, 170 before); the library passes the controller's own table, so a
    ///        host's array must be at least that long. A null table finds nothing.
    /// @param p_nKey the key id
    /// @param p_stKeyCmd receives the row; untouched when the key is not found
    /// @return The row's index (0 to 164 in the controller's table), or -1 when the key is not
    ///         there (traced at debug level 6 and above).
    int findFromKeyCmdMap(const keycmd* p_pMap, u32 p_nKey, keycmd& p_stKeyCmd);

    /// @}

    /// @name Dispatch and gates
    /// The handlers of the key-command table (see KeyCmdHandler) and the gateway to the ISP. The
    /// batch calls a row's handler with the row's ISP command id, IA_CMD_OPT_SET and a pointer to
    /// the record's value word; a result other than 0 stops the batch. They take no lock and run
    /// on the caller's thread: a host thread (inside a locked operation, or a direct control) or
    /// the scheduler thread while it switches. A gated command answers 0, as if done.
    /// @{

    /// @brief The gateway to the ISP: sends one command with ia_ioctrl_v2 on the controller's ISP
    /// channel, the camera minus 1.
    ///
    /// While the lens lock of setSensorZoomFocusParam is enabled, the lens commands 1536 to 1616
    /// (KEY_AUTO_FOCUS_MODE to KEY_LENS_RESET) are not sent, whatever the option, and nothing is
    /// written through p_pVal.
    /// @param p_nKey the ISP command id
    /// @param p_nDir the option (IA_CMD_OPT_SET, IA_CMD_OPT_GET, ...)
    /// @param p_pVal the command's data, at least ia_cmd_data_size(p_nKey, p_nDir) bytes
    /// @return 0 (#SNS_SUCCESS, also for a lens-locked command) or the ISP's status unchanged.
    int doIaCmd(u32 p_nKey, u32 p_nDir, void* p_pVal);
    /// @brief Handler of the one-shot user actions (iris and focus steps, zoom, lens reset, focus
    /// once, frame rate, background adjust, shutter reset).
    ///
    /// Held back (0, nothing sent) while init, a reset, a reload or a switch runs, so an action
    /// stored in a scheme is not replayed. KEY_AUTO_FOCUS_ONCE is sent only with a lens, and on a
    /// visible channel only with a non-zero value.
    /// @return 0 when held back, else as doIaCmd.
    int doIaCmd_User(u32 p_nKey, u32 p_nDir, void* p_pVal);
    /// @brief Handler of KEY_SHUTTER_ADJUST: held back while busy like doIaCmd_User, except that
    /// the first command after uinit passes once.
    /// @return 0 when held back, else as doIaCmd.
    int doIaCmdShutter(u32 p_nKey, u32 p_nDir, void* p_pVal);
    /// @brief Handler of KEY_TEST_PARAM1 to KEY_TEST_PARAM4: the value goes to the video module
    /// (notifyToVideo), not to the ISP.
    /// @return Always 0, whatever the module answers.
    int test_debugParam(u32 p_nKey, u32 p_nDir, void* p_pVal);
    /// @brief Handler of KEY_MIXSTREAM_THERMAL_TO_VISION_SYNC_FOV (8104): posts the zoom
    /// synchronisation request for camera 1's scheduler thread (see m_nPassKeycmd), whichever
    /// controller receives it. Other commands change nothing; the value is not read.
    /// @return Always 0.
    int doIoCrtl(u32 p_nKey, u32 p_nDir, void* p_pVal);

    /// @}

    /// @name Special key handlers
    /// Handlers that do more than forward the value: video notifications, records built from
    /// several keys of the current scheme, hidden features and the mirror swap. No lock; the
    /// thread of the batch. A failed notification or ISP call that does not decide the result is
    /// reported.
    /// @{

    /// @brief Handler of KEY_WDR_MODE. While WDR is hidden (setShowWDRFalg) the value becomes 0
    /// and nothing is sent; otherwise the video module gets IA_CMD_UI_WDR_SWITCH_STATE 0, the
    /// value, and IA_CMD_UI_WDR_SWITCH_STATE 1 after the ISP has been sent the value.
    /// @return 0 when hidden, else the video module's status for the value.
    int doHwdr(u32 p_nKey, u32 p_nDir, void* p_pVal);
    /// @brief Handler of KEY_CAP_OFF_ADJ_DIRECTION, KEY_CAP_OFF_ADJ_H_CUR and
    /// KEY_CAP_OFF_ADJ_V_CUR: the value goes to the ISP, then to the video module.
    /// @return The video module's status.
    int doImageAdjust(u32 p_nKey, u32 p_nDir, void* p_pVal);
    /// @brief Handler of KEY_ANTI_SHAKE_SWITCH: the value goes to the video module, then to the
    /// ISP.
    /// @return The ISP's status.
    int doDIS(u32 p_nKey, u32 p_nDir, void* p_pVal);
    /// @brief Handler of the panorama and mixed-stream tuning keys (KEY_MIXSTREAM_DISTANCE to
    /// KEY_MIXSTREAM_TYPE, KEY_PANO_STITCH_DIST to KEY_PANO_OFFSETY_4): the value goes to the
    /// video module only.
    /// @return Always 0.
    int doIaCmd_PanoTuning(u32 p_nKey, u32 p_nDir, void* p_pVal);
    /// @brief Handler of KEY_DTN_THR, KEY_NTD_THR and KEY_DN_SENSITIVITY: sends a dn_thr_st with
    /// the value and, for a threshold, the other threshold of the current scheme (fields without
    /// a value go out as 0).
    /// @return The ISP's status; 0 while resetToLastParameters reloads.
    int doDNThr(u32 p_nKey, u32 p_nDir, void* p_pVal);
    /// @brief Handler of KEY_DTN_H, KEY_DTN_M, KEY_NTD_H and KEY_NTD_M: sends a dn_time_st with
    /// the value and the other three times of the current scheme (0 when missing).
    /// @return The ISP's status.
    int doDNTime(u32 p_nKey, u32 p_nDir, void* p_pVal);
    /// @brief Handler of KEY_MIRROR. With beaway on in the current scheme, mirror 1 and 2 trade
    /// places; the result goes to the video module and the ISP. The value word is not changed:
    /// the scheme keeps the host's value and the swap is applied whenever it is sent.
    /// @return The ISP's status.
    int doMirror(u32 p_nKey, u32 p_nDir, void* p_pVal);
    /// @brief Handler of KEY_BEAWAY. While the show-beaway flag is off the value becomes 0 and
    /// nothing is sent. Otherwise the current scheme's mirror, swapped when beaway is on, goes to
    /// the video module (IA_CMD_UI_MIRROR) and the ISP (its status ignored), then the value.
    /// @return 0 when hidden, else the ISP's status for the value.
    int doBeaway(u32 p_nKey, u32 p_nDir, void* p_pVal);

    /// @}

    /// @name Parameter cache and single-key access
    /// One key of one scheme's array. Schemes 0 to nSchemeSum - 1 are the user schemes, scheme
    /// nSchemeSum holds the factory values; a key's record is the first with that key. The three
    /// cache members take no lock at all: they are called from inside running operations and
    /// never wait; each word is read and written whole, and uinit waits for them before freeing
    /// the arrays. Any thread.
    /// @{

    /// @brief Stores a value in a scheme's record of a key.
    /// @param p_nScheme the scheme
    /// @param p_nKey the key id
    /// @param p_nVal the value
    /// @param p_bForce allow the factory scheme (nSchemeSum) as well as the user schemes
    /// @return The record's index; -1 when the scheme does not hold the key (also before init and
    ///         after uinit); -2 when p_bForce is false and p_nScheme is not a user scheme. Nothing
    ///         changes unless an index is returned.
    int setKeyValToCache(u32 p_nScheme, u32 p_nKey, u32 p_nVal, bool p_bForce);
    /// @brief Reads a scheme's value of a key; the factory scheme is readable.
    /// @return The record's index with p_nVal set; -1 when the scheme is above nSchemeSum (traced
    ///         at debug level 6 and above) or does not hold the key (p_nVal untouched).
    int getKeyValFromCache(u32 p_nScheme, u32 p_nKey, u32& p_nVal);
    /// @brief Whether a record's value equals the cached one: compared with the scheme being left
    /// while a switch runs, else with the current scheme.
    /// @return False also when the key is not cached or no scheme is current yet, so the first
    ///         switch after init applies every key.
    bool isKeyValSame(const KeyVal& p_stKeyVal);
    /// @brief The host's single-key read.
    ///
    /// The current scheme's value; for a key the scheme does not hold, -1 for the infrared keys
    /// KEY_IR_SWITCH, KEY_IR_MODE and the three manual strengths, and otherwise the ISP's value
    /// (the key id sent as the command, only for commands that answer one value word). A cached
    /// key never asks the ISP. While the lens lock is on, an uncached lens key reads true with
    /// p_nVal unchanged. Takes the controller mutex.
    /// @return True when a value was delivered; false before init or after uinit, and when the
    ///         ISP read fails or the key's command carries a record (reported).
    bool getParameter(int p_nKey, int& p_nVal);

    /// @}

    /// @name Batch application
    /// The one road by which key values reach the ISP and the video module.
    /// @{

    /// @brief Applies records in order, each through its row of the key-command table or by the
    /// rule of its key.
    ///
    /// With p_bUpdateCache, a record equal to the cache (isKeyValSame) is skipped and every
    /// applied value is kept in the current scheme; without it every record is applied and the
    /// cache step is left out. Rules of particular keys: the scheme timing and place-holder keys
    /// only reach the cache; KEY_SCHEME_MODE set in scheme 0 chooses selection by time (1) or by
    /// day/night (2), and the other user schemes get 1, 2 or 0; on a thermal channel mirror and
    /// stabilisation go to their handlers and the colour mode and temperature strip to the video
    /// module; while schemes follow day/night, the day/night keys reach the ISP only from scheme
    /// 0 and are copied into scheme 1; of each light-type pair only the key live for
    /// KEY_LIGHT_TYPE (the intelligent one for 2) is applied and both keys keep its value; with
    /// the limited infrared supply ("(isInfrared=17)") the manual near and far strengths together
    /// may not pass 100. A key without a row is reported and sent with its key id as the command,
    /// unless that command carries a record. A handler may rewrite a value word in p_pKeyval.
    /// Prints a line feed when done.
    ///
    /// Takes the scheme lock (not the controller mutex): host callers hold the mutex around it,
    /// the scheduler thread reaches it through its switches.
    /// @param p_pKeyval the records
    /// @param p_nCount their number
    /// @param p_bUpdateCache skip records equal to the cache and keep applied values
    /// @return 0 (#SNS_SUCCESS) when every record was processed; -1 before init or after uinit
    ///         (with records to apply); minus a key id when a record was refused. The batch stops
    ///         there: earlier records stay applied (and kept), this and later ones are not. For a
    ///         failed handler it is minus the row's key (the primary key for an intelligent-light
    ///         partner); for the infrared limit, or a key without a row whose command carries a
    ///         record, minus the record's key.
    int setParameters(KeyVal* p_pKeyval, u32 p_nCount, bool p_bUpdateCache);
    /// @brief The host's single-key write: setParameters with the one record {p_nKey, p_nVal}.
    ///
    /// Takes the controller mutex, then the scheme lock.
    /// @param p_nKey the key id
    /// @param p_nVal the value
    /// @param p_bUpdateCache true to keep the value in the current scheme (skipped when equal)
    /// @return As setParameters: 0, -1 before init or after uinit, or minus a key id.
    int setParameter(int p_nKey, int p_nVal, bool p_bUpdateCache);

    /// @}

    /// @name Schemes, modes and restore
    /// The host's operations take the controller mutex; switches, reloads and the reset take the
    /// scheme lock as well. While a switch, reload or reset runs (SensorStatus::kSwitchBusyMask),
    /// setParamScheme and setParamMode wait and the scheduler skips its pass.
    /// @{

    /// @brief Makes a scheme current and applies it.
    ///
    /// The scheme being left is remembered; a normal switch applies only the keys whose values
    /// differ from it, a full switch applies every key without touching the cache. A failed
    /// normal switch is reported; the scheme is current even when its batch stopped early.
    /// bSwitching is set while it applies, which holds back one-shot user actions. Takes the
    /// scheme lock (and waits for it); called by setParamScheme, resetParameters, init and the
    /// scheduler thread.
    /// @param p_nScheme 0 to nSchemeSum; another number becomes current with nothing applied
    /// @param p_bFull apply every key, not only those that differ
    /// @return Always 0.
    int switch_to(int p_nScheme, bool p_bFull = false);
    /// @brief The switch within the day/night pair (schemes 0 and 1) of LPR devices: makes the
    /// scheme current and applies all of it from a copy whose KEY_DN_MODE is 0 (the stored
    /// scheme keeps its value). Takes the scheme lock; the scheduler thread calls it.
    /// @return Always 0.
    int LPR_switch_to(int p_nScheme);
    /// @brief The host's scheme choice: waits while a switch, reload or reset runs (0.5 s at a
    /// time, holding the mutex), then switch_to(p_nScheme).
    ///
    /// The scheme is applied, not saved, and with parameter mode 1 the scheduler may switch away
    /// on its next pass. Takes the controller mutex, then the scheme lock.
    /// @param p_nScheme 0 to nSchemeSum (the factory scheme is a valid choice)
    /// @return True when switched; false before init or after uinit, and for a scheme out of
    ///         range (reported).
    bool setParamScheme(int p_nScheme);
    /// @brief The current scheme (-1 before the first switch and after uinit). Takes the
    /// controller mutex.
    /// @return Always true.
    bool getParamScheme(int& p_nScheme);
    /// @brief The parameter mode: 0, the scheduler makes no switch; 1, it switches.
    ///
    /// Another value is reported and stored all the same (the scheduler treats it as 1). Waits
    /// like setParamScheme. Takes the controller mutex.
    /// @return Always true.
    bool setParamMode(int p_nMode);
    /// @brief The parameter mode (1 after construction and after every uinit). Takes the
    /// controller mutex.
    /// @return Always true.
    bool getParamMode(int& p_nMode);
    /// @brief Saves the current scheme to its file (replaced only by a complete new one) after
    /// checking its time window with paramCheck.
    ///
    /// Nothing is written for the factory scheme, before the first switch or without arrays.
    /// Takes the controller mutex and the scheme lock.
    /// @return 0 when the file holds the scheme (also when there was nothing to write);
    ///         paramCheck's 505, 506 or 507 (nothing written); 508 when the file could not be
    ///         written (a full or read-only disk, a failed rename, ...): the file keeps what it
    ///         held, and the report says why.
    int flush();
    /// @brief Checks the current scheme's time window, read by position: records 1 to 4 hold
    /// start hour, start minute, end hour and end minute (start and end as hhmm). Takes the
    /// scheme lock.
    /// @return 0 when the window is valid (start before end, neither past 2400; a window cannot
    ///         run across midnight); 505 start later than 2400; 506 end later than 2400; 507
    ///         start not earlier than end (also without arrays).
    int paramCheck();
    /// @brief Sends the current scheme's stored value of a key again, with every rule of
    /// setParameters, without changing the cache. Takes the controller mutex and the scheme lock.
    /// @return The batch's status (0, or minus the key id); -1 when the current scheme does not
    ///         hold the key (reported), also before init.
    int restore(int p_nKey);
    /// @brief Restores the focus mode (with a lens) and, except on a thermal channel, the
    /// exposure mode from the current scheme, such as after lens moves changed them. No lock of its
    /// own: each restore takes the controller mutex.
    /// @return True when every restore returned 0; false at the first that did not.
    bool restoreAeMode();
    /// @brief Throws away the unsaved changes of the current scheme: reloads its file and applies
    /// what differs, keeping it.
    ///
    /// bReloading is set meanwhile: one-shot user actions are held back and the day/night
    /// threshold handler ignores ISP failures. A file that cannot be read whole is reported;
    /// records it lacks keep their current values. Takes the controller mutex and the scheme
    /// lock.
    /// @return True when applied without failure, and when the factory scheme or none is current
    ///         (nothing done); false when the batch failed.
    bool resetToLastParameters();
    /// @brief Returns the channel to factory values and starts it afresh.
    ///
    /// Applies the factory scheme, deletes the channel's scheme files (those of schemes 0 to 3; a
    /// thermal channel's all), then runs uinit and init with the configuration the channel was
    /// started with (read afresh from the device at debug level 6 and above), which creates the
    /// files anew. Scheme 0 is then current and the parameter mode is 1. bResetting is set for
    /// the whole run. Takes the controller mutex and holds it while it stops and restarts the
    /// scheduler thread, which never waits for it. A host thread, not concurrently with init or
    /// uinit.
    /// @return True; false when the controller is not running (before init, or init could not
    ///         build its arrays).
    bool resetParameters();

    /// @}

    /// @name Scheduler
    /// Each controller's background thread runs sensorThread about once a second, from the end of
    /// init until uinit. A pass never takes the controller mutex and only tries the scheme lock:
    /// while a host operation holds it, the pass skips and the next one tries again.
    /// @{

    /// judgeCurScheme's nSchedule: whether the time lies inside some scheme's window.
    enum {
        kOutsideWindows = 0,  ///< no scheme's window holds the time
        kInsideWindow = 1     ///< a scheme's window holds the time
    };
    /// @brief One pass of the scheduler.
    ///
    /// Waits about a second (not while a reset runs), carries out a pending zoom synchronisation
    /// request addressed to this camera (sync_fov), and, unless the parameter mode is 0, selects
    /// the scheme: by the ISP's day/night state (scheme 1 at night, 0 by day; a failed read
    /// counts as day) when scheme 0's KEY_SCHEME_MODE is 2, by time window (judgeCurScheme) when
    /// it is 1, and on LPR devices by the window inside one and by the day/night pair outside
    /// every window (entering a window applies its whole scheme). A controller busy switching,
    /// reloading or resetting is not switched. An exception is reported and ends only the pass.
    /// Called by the scheduler thread, and once by init on its own thread.
    /// @return Always 0.
    int sensorThread();
    /// @brief The scheme whose time window holds the current local time: the first user scheme
    /// whose start <= hhmm < end. Takes the scheme lock (and waits for it).
    /// @param nScheme set to that scheme, or 0 when none
    /// @param nSchedule set to kInsideWindow or kOutsideWindows
    /// @return Always 0.
    int judgeCurScheme(int& nScheme, int& nSchedule);
    /// @brief The zoom synchronisation: reads "/mnt/mtd/hd1/program/config/sync_fov.ini" (lines
    /// such as "zoom1=1200,focus1=3400,"; a value counts only with a "," somewhere after its
    /// "=") and moves the zoom to this camera's position with setZoomValue; the focus is not
    /// applied. No lock; camera 1's scheduler thread when a request is pending.
    /// @return Always 1.
    int sync_fov();
    /// @brief The raw sensor check: a list text "(a,b,c)" goes to the ISP as an
    /// ia_sensor_check_st; with b = 2 it is a read and the text is replaced by the result.
    ///
    /// No lock, and neither the lens lock nor the busy gates apply. A host thread.
    /// @param p_strIds the list text; replaced by the result word when b is 2
    /// @return The ISP's status; 0 when the text is malformed or has fewer than three items (a
    ///         line is printed and the ISP is not called).
    int SensorCheck(std::string& p_strIds);

    /// @}

    /// @name Text protocol, range query, export
    /// The pair text "(key,value)(key,value)..." and the list text "(key,key,...)" of the host.
    /// @{

    /// @brief Decodes a pair text (see keyval_str2st) into the controller's scratch array and
    /// applies it with setParameters. Takes the controller mutex and the scheme lock.
    /// @param p_strParameters the pair text, e.g. "(34,50)(2337,128)"
    /// @param p_bUpdateCache as for setParameters
    /// @return The batch's status (0, or minus a key id); -1 before init or after uinit, and when
    ///         the text holds more groups than a scheme has keys (reported, nothing applied).
    int setParameters(const std::string& p_strParameters, bool p_bUpdateCache);
    /// @brief Reads the keys of a list text with getParameter and answers their pair text.
    ///
    /// A key that cannot be read is left out; the answer is printed. No lock of its own:
    /// getParameter takes the controller mutex for each key.
    /// @param p_strIds the list text, e.g. "(34,2337)"
    /// @param p_strParameters replaced by the answer, e.g. "(34,50)(2337,128)"
    /// @return True when the list text is well formed, even when no key could be read; false
    ///         when it is malformed (a line is printed, p_strParameters untouched).
    bool getParameters(const std::string& p_strIds, std::string& p_strParameters);
    /// @brief Splits a list text into its items.
    ///
    /// Well formed: at least three characters, starting with "(", whose first ")" is its last
    /// character. The items are the pieces between the brackets cut at ","; they are appended to
    /// p_vecItems. No lock.
    /// @return True when the text is well formed and p_vecItems is not empty afterwards.
    bool parseSensorParameter(const std::string& p_strIds, std::vector<std::string>& p_vecItems);
    /// @brief The ISP's default and permitted values of a setting whose range it decides at run
    /// time.
    ///
    /// Asked only for KEY_MAX_SHUTTER, KEY_FIX_SHUTTER, KEY_MIN_SHUTTER, KEY_MIN_SHUTTER_NIGHT,
    /// KEY_MAX_SHUTTER_NIGHT, KEY_IRIS_POSITION and KEY_AUTO_FOCUS_NEAR_LIMIT, and only when the
    /// ISP lists the command as dynamic. No lock.
    /// @param p_nCmd the command (the key id)
    /// @param p_nDefault set to the default, for a list of permitted values
    /// @param p_strRange the values of such a list are appended, e.g. "100 200 400 800", and
    ///        printed
    /// @return True when the command was asked for (p_nDefault and p_strRange change only when
    ///         the answer is a list); false when it is refused.
    bool getSensorParamRange(int p_nCmd, int& p_nDefault, std::string& p_strRange);
    /// @brief Appends the pair text of the whole current scheme.
    ///
    /// When the merged style carries its own maximum-shutter choices (its KEY_MAX_SHUTTER value
    /// is 200 or more, or the merged style cannot be read), the answer is the scheme's file as
    /// stored; otherwise the scheme in memory, first corrected by the ISP (keyval_correct), the
    /// corrections kept. Takes the controller mutex and the scheme lock.
    /// @return Always true; nothing is appended without a current scheme (before init, after
    ///         uinit) or, in the file case, for the factory scheme.
    bool getAllParameters(std::string& p_strParameters);

    /// @}

    /// @name UI files
    /// Take the controller mutex and the scheme lock.
    /// @{

    /// @brief The UI style document adapted to what the ISP reports and to the show flags (see
    /// getDnaStyle), built afresh on each call.
    ///
    /// A busy video module is waited for first (at most 30 times 50 ms, before any lock is
    /// taken); a module that stays busy delays the answer by 1.5 s.
    /// @return The style's text; empty (and reported) before init.
    std::string getUIStyleFile();
    /// @brief The common file of a UI id: that of the first UI file record with the id, else of
    /// the first record.
    /// @return The file name; the empty text for an empty list (the library never fills it) or
    ///         an unset name.
    std::string getUICommonFile(int p_nUIId);
    /// @brief The language file of a UI id, chosen as in getUICommonFile.
    /// @return The file name, or the empty text.
    std::string getUILanguageFile(int p_nUIId);

    /// @}

    /// @name Direct controls: keys through the cache
    /// Each reads its key with getParameter (controller mutex) or writes it with
    /// setParameter(key, value, true) (controller mutex, then scheme lock), so the value is kept
    /// in the current scheme until flush saves it. Getters return getParameter's result, setters
    /// true when setParameter returned 0. Setters that take an int& only read it.
    /// @{

    /// Reads KEY_DN_MODE. @return Always true, even when the key cannot be read.
    bool getDNMode(int& p_nValue);
    /// Writes KEY_DN_MODE.
    bool setDNMode(int p_nValue);
    /// Reads KEY_WDR_MODE, the scheme's WDR mode (getWDR asks the ISP).
    bool getWDRSwitch(int& p_nValue);
    /// Writes KEY_WDR_MODE.
    bool setWDRSwitch(int& p_nValue);
    /// Reads KEY_HLC_SWITCH.
    bool getHLCSwitch(int& p_nValue);
    /// Writes KEY_HLC_SWITCH.
    bool setHLCSwitch(int& p_nValue);
    /// Reads KEY_BLC_SWITCH.
    bool getBLCSwitch(int& p_nValue);
    /// Writes KEY_BLC_SWITCH.
    bool setBLCSwitch(int& p_nValue);
    /// Reads KEY_DEFLG_SWITCH (defog).
    bool getDefogSwitch(int& p_nValue);
    /// Writes KEY_DEFLG_SWITCH (defog).
    bool setDefogSwitch(int& p_nValue);
    /// Reads KEY_WDR_STRG.
    bool getWDRStrength(int& p_nValue);
    /// Writes KEY_WDR_STRG.
    bool setWDRStrength(int& p_nValue);
    /// Reads KEY_HLC_STRG.
    bool getHLCStrength(int& p_nValue);
    /// Writes KEY_HLC_STRG.
    bool setHLCStrength(int& p_nValue);
    /// Reads KEY_BLC_STRG.
    bool getBLCStrength(int& p_nValue);
    /// Writes KEY_BLC_STRG.
    bool setBLCStrength(int& p_nValue);
    /// Reads KEY_DEFLG_STRG (defog).
    bool getDefogStrength(int& p_nValue);
    /// Writes KEY_DEFLG_STRG (defog).
    bool setDefogStrength(int& p_nValue);
    /// Reads KEY_2D_NR_SWITCH.
    bool get2DSwitch(int& p_nValue);
    /// Writes KEY_2D_NR_SWITCH.
    bool set2DSwitch(int& p_nValue);
    /// Reads KEY_3D_NR_SWITCH.
    bool get3DSwitch(int& p_nValue);
    /// Writes KEY_3D_NR_SWITCH.
    bool set3DSwitch(int& p_nValue);
    /// Reads KEY_2D_NR_MODE.
    bool get2DMode(int& p_nValue);
    /// Writes KEY_2D_NR_MODE.
    bool set2DMode(int& p_nValue);
    /// Reads KEY_3D_NR_MODE.
    bool get3DMode(int& p_nValue);
    /// Writes KEY_3D_NR_MODE.
    bool set3DMode(int& p_nValue);
    /// Reads KEY_2D_NR_STRG_A.
    bool get2DAutoMaxStrength(int& p_nValue);
    /// Writes KEY_2D_NR_STRG_A.
    bool set2DAutoMaxStrength(int& p_nValue);
    /// Reads KEY_3D_NR_STRG_A.
    bool get3DAutoMaxStrength(int& p_nValue);
    /// Writes KEY_3D_NR_STRG_A.
    bool set3DAutoMaxStrength(int& p_nValue);
    /// Reads KEY_2D_NR_STRG_M.
    bool get2DManualMaxStrength(int& p_nValue);
    /// Writes KEY_2D_NR_STRG_M.
    bool set2DManualMaxStrength(int& p_nValue);
    /// Reads KEY_3D_NR_STRG_M.
    bool get3DManualMaxStrength(int& p_nValue);
    /// Writes KEY_3D_NR_STRG_M.
    bool set3DManualMaxStrength(int& p_nValue);
    /// Reads KEY_BEAWAY.
    bool getBeaway(int& p_nValue);
    /// Writes KEY_BEAWAY (stored as 0 while the show-beaway flag is off).
    bool setBeaway(int& p_nValue);
    /// Reads KEY_MIRROR.
    bool getMirrorValue(int& p_nValue);
    /// @brief Writes KEY_MIRROR and saves the current scheme with flush, whatever flush answers.
    /// @return False when the write failed (nothing saved), else true.
    bool setMirrorMode(int p_nValue);
    /// Writes KEY_WHITE_MODE.
    bool setWhiteMode(int p_nValue);
    /// @brief Writes KEY_LIGHT_TYPE, 0 to 3 (2: the intelligent light keys are live).
    /// @return False for any other value (nothing sent).
    bool setLightType(int p_nValue);
    /// @brief Writes KEY_IR_SWITCH. Infrared and white light are never on together: switching
    /// infrared on (1) first reads the white light (getWhiteSwitch) and switches it off when it
    /// is on. No lock is held between the steps.
    /// @return False when that read or switch-off fails (infrared not written), else the write's
    ///         result.
    bool setIRSwitch(int p_nValue);
    /// @brief Writes KEY_WHITE_SWITCH, switching infrared off first as setIRSwitch does the white
    /// light.
    /// @return As setIRSwitch.
    bool setWhiteSwitch(int p_nValue);

    /// @}

    /// @name Direct controls: single ISP commands
    /// Each sends one command through doIaCmd (so the lens lock applies) and returns true when it
    /// answered 0. Nothing is cached; a getter that fails leaves its variable as the ISP left
    /// it. No lock; host threads. With a lens gate, a device without lens answers true and
    /// nothing is sent.
    /// @{

    /// Sets the ISP's day/night state (IA_CMD_DN_STATE): 0 day, anything else night.
    bool setDNState(int p_nState);
    /// The ISP's day/night state (IA_CMD_DN_STATE): 0 day, anything else night.
    bool getDNState(int& p_nState);
    /// The auto-focus statistic (IA_CMD_AF_STATISTIC).
    bool getAFStatistic(unsigned int& p_nValue);
    /// The ISP's current WDR mode (KEY_WDR_MODE), not the cached one.
    bool getWDR(int& p_nValue);
    /// Sets the exposure strategy (IA_CMD_EXPOSURE_STRATEGY); the argument is only read.
    bool setExposureStrategy(int& p_nValue);
    /// The execution status of a command (option IA_CMD_OPT_GET_EXEC_STATUS).
    bool getCmdExecStatus(int p_nCmd, int& p_nStatus);
    /// The ISP's infrared switch (KEY_IR_SWITCH).
    bool getIRSwitch(int& p_nValue);
    /// The ISP's white-light switch (command 168, KEY_WHITE_SWITCH's).
    bool getWhiteSwitch(int& p_nValue);
    /// The ISP's white-light mode (command 169, KEY_WHITE_MODE's).
    bool getWhiteMode(int& p_nValue);
    /// The ISP's light type (KEY_LIGHT_TYPE).
    bool getLightType(int& p_nValue);
    /// @brief The iris position as an aperture code (KEY_IRIS_POSITION): the F-number's whole
    /// part as two BCD digits in bits 8 to 15, its tenths in bits 0 to 7; 0x100000 closed.
    bool getIrisValue(int& p_nValue);
    /// Whether the heater is on (IA_CMD_HEAT_STATUS); p_bHeating is set only on success.
    bool getHeatStatus(bool& p_bHeating);
    /// The temperature value (IA_CMD_TEMP_VALUE).
    bool getTempValue(int& p_nValue);
    /// Hands the host's IR LED record to the ISP (IA_CMD_IR_LED_INFO), passed through unread.
    bool setIrLedInfo(void* p_pInfo);
    /// Sets the focus mode (KEY_AUTO_FOCUS_MODE).
    bool setFocusMode(int p_nMode);
    /// The focus mode (KEY_AUTO_FOCUS_MODE).
    bool getFocusMode(int& p_nMode);
    /// Zooms in one step (KEY_ZOOM_IN with 1; not held back while busy).
    bool zoomIn();
    /// Zooms out one step (KEY_ZOOM_OUT with 1; not held back while busy).
    bool zoomOut();
    /// Moves the zoom to a motor position (KEY_MZ_POSITION). Lens gate.
    bool setZoomValue(int p_nValue);
    /// Tells the lens the PTZ run state (IA_CMD_PTZ_RUN_STATE). Lens gate.
    bool setPTZRunState(int p_nState);
    /// Moves the focus to a motor position (KEY_MF_POSITION). Lens gate.
    bool setFocusValue(int p_nValue);
    /// The focus motor position (KEY_MF_POSITION). Lens gate: 0 and true without a lens.
    bool getFocusValue(int& p_nValue);

    /// @}

    /// @name Direct controls: lens moves, zoom ratio, version, shutter list
    /// Short sequences of single commands, or of the list of permitted maximum shutters with a
    /// write through the cache. No lock of their own, none held between their steps.
    /// @{

    /// @brief Switches the focus to manual (KEY_AUTO_FOCUS_MODE 1, its result not looked at) and
    /// moves it one step far (KEY_FOCUS_FAR). Without a lens: true, nothing sent.
    /// @return True when the move was sent.
    bool focusFar();
    /// @brief As focusFar, one step near (KEY_FOCUS_NEAR).
    /// @return True when the move was sent.
    bool focusNear();
    /// @brief Switches exposure to manual iris (KEY_EXPOSE_MODE 3) and moves the iris one step up
    /// (KEY_IRIS_UP's command 83). restoreAeMode puts the stored modes back.
    /// @return False when either command failed.
    bool irisUp();
    /// @brief As irisUp, one step down (KEY_IRIS_DOWN's command 84).
    /// @return False when either command failed.
    bool irisDown();
    /// @brief Sets the iris to an aperture code (see getIrisValue) after switching exposure to
    /// manual iris. A code below 0x0100 (F1.0) becomes 0x0100; one above 0x6400 (F64.0) closes
    /// the iris (0x100000).
    /// @return False when either command failed.
    bool setIrisValue(int p_nValue);
    /// @brief The zoom motor position (KEY_MZ_POSITION) and the zoom ratio x 1000 interpolated
    /// from it: 1000 at or below 16384, 16000 at 31424, the last position of the table; above it
    /// the ratio is left untouched. Without a lens: position 0, ratio untouched, true.
    /// @return False when the position cannot be read.
    bool getZoomValue(int& p_nPosition, int& p_nRatio);
    /// @brief The camera's version text (IA_CMD_CAMERA_VERSION, at most 49 characters).
    /// @return False when the ISP fails (text untouched).
    bool getCameraVerInf(std::string& p_strVersion);
    /// @brief The position of the ISP's current maximum shutter in the list of permitted values
    /// (the list getSensorParamRange gives for KEY_MAX_SHUTTER, at most 30 values, in the ISP's
    /// order).
    /// @return False when there is no list or the current value cannot be read or is not in it
    ///         (p_nIndex untouched).
    bool getShutterValue(int& p_nIndex);
    /// @brief Writes the list's value at p_nIndex to KEY_MAX_SHUTTER through the cache.
    /// @return False for an empty list or an index outside it, else the write's result.
    bool setShutterValue(int p_nIndex);
    /// @brief Writes the list's value after the current one to KEY_MAX_SHUTTER through the cache
    /// (the last value stays).
    /// @return False when there is no list or the current value is not in it.
    bool shutterUp();
    /// @brief Writes the list's value before the current one (the first value stays).
    /// @return False when there is no list or the current value is not in it.
    bool shutterDown();

    /// @}

    /// @name Flags and lens lock settings
    /// No ISP command and no lock: each flag is read and written whole.
    /// @{

    /// @brief Shows or hides the WDR controls in the styles built from now on; while hidden,
    /// KEY_WDR_MODE is stored as 0 and not sent. init sets it again from the video module.
    void setShowWDRFalg(bool p_bShow);
    /// The WDR flag. @return Always true.
    bool getShowWDRFalg(bool& p_bShow);
    /// Sets the library-wide show-beaway flag (setshowBeawayFalg), for every controller.
    void setShowBeawayFalg(bool p_bShow);
    /// The library-wide show-beaway flag. @return Always true.
    bool getShowBeawayFalg(bool& p_bShow);
    /// Copies the lens lock settings out. @return Always 0.
    int getSensorZoomFocusParam(SensorZoomFocusParam& p_objParam);
    /// @brief Replaces the lens lock settings (the argument is only read). While the lock is
    /// enabled, doIaCmd sends no lens command and answers 0.
    /// @return Always 0.
    int setSensorZoomFocusParam(SensorZoomFocusParam& p_objParam);

    /// @}

    /// @name Cross-channel request slot
    /// Class-wide, carried out by camera 1's scheduler thread: doIoCrtl posts the request on any
    /// controller, and camera 1's next pass serves it and empties the slot. -1 in both when none
    /// is pending; each is read and written whole, the camera first.
    /// @{

    /// The key of the pending request (8104, the zoom synchronisation), or -1.
    static std::atomic<s32> m_nPassKeycmd;
    /// The camera whose scheduler thread serves the request (1), or -1.
    static std::atomic<s32> m_nChanneldDosomething;

    /// @}

  private:
    friend class luxtune::ControllerInternals;  // the library's own inspection interface
    using Site = luxtune::report::Site;
    class ArrayUse;

    LUXTUNE_LOCAL void buildKeyCmdMap(const Site& p_site);
    // p_bPublish false: only the calling thread, registered as m_idArrayBuilder, may use them
    // until publishArrays.
    LUXTUNE_LOCAL bool allocSchemeArrays(u32 p_nSchemeSum, u32 p_nKeyValSum,
                                         bool p_bPublish = true);
    LUXTUNE_LOCAL void publishArrays();
    LUXTUNE_LOCAL void releaseArrays();
    LUXTUNE_LOCAL void releaseSchemeArrays();

    // Internal steps: kept out of the library's exported names.
    LUXTUNE_LOCAL static int fillKeyCmdMap(keycmd* p_pMap);
    LUXTUNE_LOCAL void tearDown(const Site& p_site);
    LUXTUNE_LOCAL bool buildSchemeArrays(const Site& p_site);
    LUXTUNE_LOCAL bool checkVersion(const Site& p_site);
    LUXTUNE_LOCAL void readDeviceFacts(MachineInfo& p_objMachineInfo);
    LUXTUNE_LOCAL void loadSchemeFiles(const Site& p_site);
    LUXTUNE_LOCAL void createSchemeFile(u32 p_nScheme, char* p_szName);
    LUXTUNE_LOCAL void startScheduler(const Site& p_site);
    LUXTUNE_LOCAL void readVideoFacts(const MachineInfo& p_objMachineInfo);
    LUXTUNE_LOCAL ModuleConfigure keptModuleConfigure();
    LUXTUNE_LOCAL const UIFileInfo* uiFileRecord(int p_nUIId);
    // Sets a key through the batch and keeps it in the current scheme; true when applied.
    LUXTUNE_LOCAL bool setAndKeep(u32 p_nKey, int p_nValue);
    LUXTUNE_LOCAL bool sendCmd(u32 p_nCmd, u32 p_nDir, void* p_pVal);
    LUXTUNE_LOCAL bool irisMove(u32 p_nCmd);
    LUXTUNE_LOCAL bool focusMove(u32 p_nCmd);
    LUXTUNE_LOCAL bool queryRange(int p_nCmd, ia_dynamic_params_attr_st& p_stParam);
    LUXTUNE_LOCAL static void printRange(int p_nCmd, int p_nDefault, const std::string& p_strRange);
    LUXTUNE_LOCAL std::vector<int> shutterList();
    LUXTUNE_LOCAL int shutterPosition(const std::vector<int>& p_vecList);
    LUXTUNE_LOCAL bool lightInterlock(u32 p_nKey, u32 p_nOtherKey, int p_nValue);
    LUXTUNE_LOCAL KeyVal* findCachedRecord(u32 p_nScheme, u32 p_nKey);
    LUXTUNE_LOCAL int cachedValue(const ArrayUse& p_objArrays, u32 p_nScheme, u32 p_nKey,
                                  u32& p_nVal);
    LUXTUNE_LOCAL u32 cachedOr(u32 p_nKey, u32 p_nDefault);  // the current scheme's value of a key
    LUXTUNE_LOCAL bool sameAsCache(const ArrayUse& p_objArrays, const KeyVal& p_stKeyVal);
    LUXTUNE_LOCAL int applyRecord(const Site& p_site, const ArrayUse& p_objArrays,
                                  KeyVal* p_pKeyval, u32 p_nIndex, bool p_bUpdateCache);
    LUXTUNE_LOCAL int routeRecord(const Site& p_site, KeyVal& p_stRec, u32 p_nIndex,
                                  bool& p_bCache);
    LUXTUNE_LOCAL void applySchemeMode(u32 p_nValue);
    LUXTUNE_LOCAL bool redirectThermal(KeyVal& p_stRec);
    LUXTUNE_LOCAL bool exceedsIrPower(const Site& p_site, u32 p_nKey, u32 p_nValue);
    LUXTUNE_LOCAL int dispatchRecord(const Site& p_site, KeyVal& p_stRec, u32 p_nIndex, u32 p_nKey);
    LUXTUNE_LOCAL static void fillFallbackRow(u32 p_nKey, keycmd& p_stRow);
    LUXTUNE_LOCAL void cacheRecord(const Site& p_site, const KeyVal& p_stRec, u32 p_nIndex);
    LUXTUNE_LOCAL KeyVal* schemeArray(u32 p_nScheme);
    LUXTUNE_LOCAL bool schemeWindow(u32 p_nScheme, u32& p_nStart, u32& p_nEnd);
    LUXTUNE_LOCAL void schemeFileName(u32 p_nScheme, char (&p_szName)[128]);
    LUXTUNE_LOCAL void deleteSchemeFiles();
    LUXTUNE_LOCAL int readSchemeFile(const Site& p_site, char* p_szName, KeyVal* p_pScheme);
    LUXTUNE_LOCAL void waitWhileSwitchBusy();
    LUXTUNE_LOCAL void serveRequest();
    LUXTUNE_LOCAL void selectScheme(const Site& p_site);
    LUXTUNE_LOCAL void selectByDayNight(const Site& p_site);
    LUXTUNE_LOCAL void selectByTime(const Site& p_site, int p_nScheme);
    LUXTUNE_LOCAL void selectMixed(const Site& p_site, int p_nScheme, int p_nSchedule);
    bool switchBusy() const { return testStatus(SensorStatus::kSwitchBusyMask); }
    bool isBusy() const { return (m_stStatus.load() & SensorStatus::kBusyMask) != 0; }
    void setStatus(u32 p_nBits) { m_stStatus.fetch_or(p_nBits); }
    void clearStatus(u32 p_nBits) { m_stStatus.fetch_and(~p_nBits); }
    bool testStatus(u32 p_nBits) const { return (m_stStatus.load() & p_nBits) != 0; }

    SysConfig m_stSysConf;
    s32 m_nCameraID = 1;
    ZqMutex m_objMutex;
    GThread* m_pSensorThread = nullptr;
    std::atomic<u32> m_nLastScheme{0xFFFFFFFF};
    std::atomic<u32> m_nCurScheme{0xFFFFFFFF};
    std::atomic<s32> m_nParamMode{1};
    KeyVal** m_ppUserKeyVal = nullptr;
    KeyVal* m_pstKeyValTmp = nullptr;
    KeyVal* m_pFctKeyVal = nullptr;
    u32 m_nKeyValSum = 0;
    KeyVal* m_pLprKeyVal = nullptr;
    keycmd* m_pKeyCmdMap = nullptr;
    u32 m_nVersion = 8;
    const VideoStreamModule* m_pVideoStreamModule = nullptr;
    MachineInfo m_objMachineInfo;
    std::atomic<u32> m_stStatus{0};
    s32 m_nKeyCmdSum = 170;
    // What the last switching pass of the mixed selection used (m_bLprScheme devices).
    enum : u32 { kDayNightPair = 0, kWindowScheme = 1, kNoPassYet = 255 };
    u32 m_nLastSchedule = kNoPassYet;
    // Written by init (also during a reset) while lock-free controls read them.
    std::atomic<bool> m_bLprScheme{false};
    std::atomic<bool> m_bShowWDRFalg{true};
    std::atomic<bool> m_bSchemeByTime{false};
    std::atomic<bool> m_bSchemeByDN{false};
    std::atomic<bool> m_bisLimitedIrPower{false};
    std::atomic<bool> m_bHasLens{true};
    std::atomic<bool> m_bShutterCmdOnce{false};
    bool m_bThermalChannel = false;
    std::atomic<bool> m_bShowLDCFlag{true};
    SensorZoomFocusParam m_objSensorZoomFocusParam;

    // Guards the scheme arrays, the scratch arrays and every batch application. Host operations
    // wait for it; the scheduler thread only tries it and skips its pass when it is taken, so the
    // thread never waits for a host (resetParameters stops the thread while holding
    // m_objMutex). Recursive: a batch reads the cache through the same public members.
    std::recursive_mutex m_objSchemeLock;

    // The cache members read and write the scheme arrays without any lock (they are called from
    // inside running operations and must never wait): every word is accessed whole, and a
    // caller announces itself while it uses the arrays, so that tear-down frees them only after
    // the last one has left. Live from the moment init has filled them until tear-down begins.
    std::atomic<bool> m_bArraysLive{false};
    std::atomic<int> m_nArrayUsers{0};
    // The arrays' scheme count for the lock-free callers: initSysConf rewrites m_stSysConf
    // while they run. Set with the arrays and zeroed only after their last user has left.
    std::atomic<u32> m_nArraySchemeSum{0};
    // The thread of the init that is filling the arrays: it uses them before they are live.
    std::atomic<std::thread::id> m_idArrayBuilder{};
};
