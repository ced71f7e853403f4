// SPDX-License-Identifier: Apache-2.0
/// @file
/// @brief ISP control library: the one call through which the image signal processor is reached.
///
/// Every record here is shared with the ISP library byte for byte; the layouts are checked at
/// compile time below. The library is outside libluxtune (a stand-in under sim/isp on a
/// development machine); libluxtune calls it from host threads and from each controller's
/// scheduler thread, with no lock of its own around the call.
#pragma once

#include <stddef.h>

#include "ZqTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/// @brief Command ids.
///
/// Most ISP commands carry the number of the key they apply (see the key-command table of
/// libluxtune, SensorKeyList.h); the enumeration names only those the library sends by name. Any
/// 32-bit command id may be passed.
typedef enum ia_cmd_e
#ifdef __cplusplus
    : int  // every 32-bit command id is a valid value
#endif
{ IA_CMD_DN_D2N_THR = 145,                ///< day-to-night threshold; 145, 146, 154 set dn_thr_st
  IA_CMD_DN_N2D_THR = 146,                ///< night-to-day threshold (set: dn_thr_st)
  IA_CMD_DN_D2N_HOUR = 149,               ///< day-to-night hour; 149 to 152 set dn_time_st
  IA_CMD_DN_D2N_MIN = 150,                ///< day-to-night minute (set: dn_time_st)
  IA_CMD_DN_N2D_HOUR = 151,               ///< night-to-day hour (set: dn_time_st)
  IA_CMD_DN_N2D_MIN = 152,                ///< night-to-day minute (set: dn_time_st)
  IA_CMD_DN_STATE = 153,                  ///< day/night state: 0 day, anything else night
  IA_CMD_DN_SENSITIVITY = 154,            ///< day/night sensitivity (set: dn_thr_st)
  IA_CMD_EXPOSURE_STRATEGY = 225,         ///< exposure strategy, one value word
  IA_CMD_IR_LED_INFO = 178,               ///< the host's IR LED record, passed through
  IA_CMD_HEAT_STATUS = 1606,              ///< heater on or off (one byte)
  IA_CMD_TEMP_VALUE = 1607,               ///< temperature value
  IA_CMD_PTZ_RUN_STATE = 1632,            ///< PTZ run state
  IA_CMD_AF_STATISTIC = 1648,             ///< auto-focus statistic
  IA_CMD_UI_WDR_SWITCH_STATE = 2370,      ///< video notification around a WDR mode change
  IA_CMD_UI_MIRROR = 2384,                ///< video notification of the (swapped) mirror value
  IA_CMD_CAMERA_VERSION = 2496,           ///< version text (IA_CAMERA_VERSION_LEN bytes)
  IA_CMD_SENSOR_CHECK = 2816,             ///< 0xB00: sensor check (ia_sensor_check_st)
  IA_CMD_DYNAMIC_PARAMS_CMDS_GET = 4112,  ///< 0x1010: the dynamic commands (dnaCmdList)
  IA_CMD_MAX = 0x7FFFFFFF                 ///< the largest command id
} ia_cmd_e;

/// The option argument.
enum {
    IA_CMD_OPT_SET = 0,              ///< write the value (applying a key)
    IA_CMD_OPT_GET = 1,              ///< read the current value into the data
    IA_CMD_OPT_GET_PARAM_RNAGE = 2,  ///< read the range into an ia_dynamic_params_attr_st
    IA_CMD_OPT_CORRECT_PARAM = 3,    ///< let the ISP correct the value word in place
    IA_CMD_OPT_GET_EXEC_STATUS = 4,  ///< read the command's execution status into one word
};

/// Room for command ids in a dnaCmdList.
#define IA_DNA_CMD_MAX 16
/// Room for permitted values in an ia_dynamic_params_attr_st.
#define IA_DNA_ITEM_MAX 64

/// Answer of IA_CMD_DYNAMIC_PARAMS_CMDS_GET: the ISP's dynamic commands.
typedef struct dnaCmdList {
    s32 cmd_cnt;                   ///< the number of ids (libluxtune reads at most 16)
    s32 cmd_list[IA_DNA_CMD_MAX];  ///< the command ids
} dnaCmdList;

/// Answer of IA_CMD_OPT_GET_PARAM_RNAGE: a command's default and permitted values.
typedef struct ia_dynamic_params_attr_st {
    s32 param_type;             ///< 0: a list of permitted items
    s32 default_val;            ///< the default value
    s32 min_val;                ///< the smallest value
    s32 max_val;                ///< the largest value
    s32 items_cnt;              ///< the number of items (libluxtune reads at most 64)
    s32 item[IA_DNA_ITEM_MAX];  ///< the permitted values, in the ISP's order
} ia_dynamic_params_attr_st;

/// Day/night thresholds, what a set of command 145, 146 or 154 carries.
typedef struct dn_thr_st {
    u32 d2n_thr;         ///< day-to-night threshold
    u32 n2d_thr;         ///< night-to-day threshold
    u32 dn_sensitivity;  ///< sensitivity
} dn_thr_st;

/// Day/night change times, what a set of a command from 149 to 152 carries.
typedef struct dn_time_st {
    u32 d2n_hour;  ///< hour of the day-to-night change
    u32 d2n_min;   ///< minute of the day-to-night change
    u32 n2d_hour;  ///< hour of the night-to-day change
    u32 n2d_min;   ///< minute of the night-to-day change
} dn_time_st;

/// Sensor check record, command IA_CMD_SENSOR_CHECK.
typedef struct ia_sensor_check_st {
    s32 arg0;    ///< first number of the host's list text
    s32 arg1;    ///< 2 reads the result, anything else writes
    s32 arg2;    ///< third number of the host's list text
    s32 result;  ///< filled by the ISP on a read
} ia_sensor_check_st;

/// @brief The one call of the ISP control library.
/// @param channel the ISP channel index (a controller's camera minus 1)
/// @param cmd the command id
/// @param option one of the IA_CMD_OPT_ values
/// @param data the command's data: at least ia_cmd_data_size(cmd, option) bytes
/// @return 0 on success; any other value is a failure passed through to the caller.
int ia_ioctrl_v2(int channel, ia_cmd_e cmd, int option, void* data);

#define IA_CAMERA_VERSION_LEN 50  ///< the version text's buffer, terminator included

/// @brief How many bytes a call reads or writes through its data pointer.
///
/// A range query always carries an ia_dynamic_params_attr_st and an execution-status read one
/// word; otherwise the command decides. The day/night threshold and time commands carry their
/// record (dn_thr_st, dn_time_st) only when set; a read or a correction of one of them carries
/// the one value it names, as a plain key does. The heater's status is one byte (a bool). 0 for
/// the host's own record (IR LED info), which only the host and the ISP know. Every other
/// command carries one 32-bit value word. A caller must hand a buffer of at least this size.
static inline unsigned ia_cmd_data_size(int cmd, int option) {
    if (option == IA_CMD_OPT_GET_PARAM_RNAGE) return sizeof(ia_dynamic_params_attr_st);
    if (option == IA_CMD_OPT_GET_EXEC_STATUS) return sizeof(u32);
    switch (cmd) {
        case IA_CMD_DYNAMIC_PARAMS_CMDS_GET:
            return sizeof(dnaCmdList);
        case IA_CMD_CAMERA_VERSION:
            return IA_CAMERA_VERSION_LEN;
        case IA_CMD_SENSOR_CHECK:
            return sizeof(ia_sensor_check_st);
        case IA_CMD_DN_D2N_THR:
        case IA_CMD_DN_N2D_THR:
        case IA_CMD_DN_SENSITIVITY:
            return option == IA_CMD_OPT_SET ? sizeof(dn_thr_st) : sizeof(u32);
        case IA_CMD_DN_D2N_HOUR:
        case IA_CMD_DN_D2N_MIN:
        case IA_CMD_DN_N2D_HOUR:
        case IA_CMD_DN_N2D_MIN:
            return option == IA_CMD_OPT_SET ? sizeof(dn_time_st) : sizeof(u32);
        case IA_CMD_HEAT_STATUS:
            return 1;  // a bool
        case IA_CMD_IR_LED_INFO:
            return 0;
        default:
            return sizeof(u32);
    }
}

#ifdef __cplusplus
}

static_assert(sizeof(ia_cmd_e) == 4, "ia_cmd_e is a 32-bit word");
static_assert(sizeof(dnaCmdList) == 68 && offsetof(dnaCmdList, cmd_list) == 4, "dnaCmdList");
static_assert(sizeof(ia_dynamic_params_attr_st) == 276 &&
                  offsetof(ia_dynamic_params_attr_st, default_val) == 4 &&
                  offsetof(ia_dynamic_params_attr_st, min_val) == 8 &&
                  offsetof(ia_dynamic_params_attr_st, max_val) == 12 &&
                  offsetof(ia_dynamic_params_attr_st, items_cnt) == 16 &&
                  offsetof(ia_dynamic_params_attr_st, item) == 20,
              "ia_dynamic_params_attr_st");
static_assert(sizeof(dn_thr_st) == 12 && offsetof(dn_thr_st, n2d_thr) == 4 &&
                  offsetof(dn_thr_st, dn_sensitivity) == 8,
              "dn_thr_st");
static_assert(sizeof(dn_time_st) == 16 && offsetof(dn_time_st, d2n_min) == 4 &&
                  offsetof(dn_time_st, n2d_hour) == 8 && offsetof(dn_time_st, n2d_min) == 12,
              "dn_time_st");
static_assert(sizeof(ia_sensor_check_st) == 16 && offsetof(ia_sensor_check_st, result) == 12,
              "ia_sensor_check_st");
#endif
