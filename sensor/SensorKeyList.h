// SPDX-License-Identifier: Apache-2.0
/// @file
/// @brief The key-command table as one list: every key of the library declared once, with the
/// ISP command that carries it, the member that applies it, and the rules that single it out.
///
/// The public key enumeration (SensorKey), the table's rows and names, the key catalogue
/// (getSensorKeyInfo) and every key-specific rule of the library are generated from it. Each row
/// has the form
///
///     X(name, key id, ISP command id (0 without handler), handler (NULL without), traits, partner)
///
/// The partner is the other key of a light-type pair (0 for other keys). Rows are in table order,
/// grouped by feature; lookups are by key id. A host may expand the lists with a macro of its own
/// (see #LUXTUNE_SENSOR_KEYS).
#pragma once

/// @name Key traits
/// What makes a key special to the batch application, the cache and the style (the fifth item of
/// a row; several are or-ed together).
/// @{
#define LUXTUNE_KT_CacheOnly 0x001u             ///< never dispatched: the cache step only
#define LUXTUNE_KT_DayNightShared 0x002u        ///< owned by scheme 0 when schemes follow day/night
#define LUXTUNE_KT_RangeQuery 0x004u            ///< its permitted values can be asked for
#define LUXTUNE_KT_StyleValue 0x008u            ///< the style's value wins over the ISP's default
#define LUXTUNE_KT_LightPrimary 0x010u          ///< live unless the light type is intelligent
#define LUXTUNE_KT_LightIntelligent 0x020u      ///< live when the light type is intelligent
#define LUXTUNE_KT_IrLimit 0x040u               ///< under the limited infrared supply
#define LUXTUNE_KT_IrUnsetReadsMinusOne 0x080u  ///< read as -1 when the scheme lacks it
/// @}

// clang-format off
/// @brief The 165 rows of the key-command table, in table order.
///
/// Expands X(name, id, cmd, handler, traits, partner) once per row: the key's enumerator name,
/// its key id, the ISP command id it is sent with (0 for the twelve keys without handler), the
/// ISensorController member that applies it (NULL for none), its traits (LUXTUNE_KT_ bits) and,
/// for a light-type pair, the other key of the pair (0 otherwise). The command differs from the
/// key id for KEY_IRIS_SIZE, KEY_IRIS_UP, KEY_IRIS_DOWN, the five white-light keys 170 to 174 and
/// KEY_SENSOR_FPS. A host can build tables of its own from it, for example:
/// @code
/// #define HOST_KEY_NAME(name, id, cmd, handler, traits, partner) {id, #name},
/// static const struct { u32 nKey; const char* szName; } kNames[] = {
///     LUXTUNE_SENSOR_KEYS(HOST_KEY_NAME)};
/// #undef HOST_KEY_NAME
/// @endcode
/// @see SensorKey (the enumeration made from it), getSensorKeyInfo (the catalogue).
#define LUXTUNE_SENSOR_KEYS(X) \
    X(KEY__DDE_MANUAL_STRG, 8240, 8240, doIaCmd, 0, 0) \
    X(KEY_BRIGHTNESS, 34, 34, doIaCmd, 0, 0) \
    X(KEY_SATURATION, 2337, 2337, doIaCmd, 0, 0) \
    X(KEY_CONTRAST, 2353, 2353, doIaCmd, 0, 0) \
    X(KEY_SHARPNESS, 2321, 2321, doIaCmd, 0, 0) \
    X(KEY_METER_AREA, 96, 96, doIaCmd, 0, 0) \
    X(KEY_EXPOSE_MODE, 16, 16, doIaCmd, 0, 0) \
    X(KEY_MAX_SHUTTER, 49, 49, doIaCmd, LUXTUNE_KT_RangeQuery|LUXTUNE_KT_StyleValue, 0) \
    X(KEY_FIX_SHUTTER, 50, 50, doIaCmd, LUXTUNE_KT_RangeQuery|LUXTUNE_KT_StyleValue, 0) \
    X(KEY_MIN_SHUTTER, 51, 51, doIaCmd, LUXTUNE_KT_RangeQuery|LUXTUNE_KT_StyleValue, 0) \
    X(KEY_TRAFFIC_LEVEL, 52, 52, doIaCmd, 0, 0) \
    X(KEY_MIN_SHUTTER_NIGHT, 55, 55, doIaCmd, LUXTUNE_KT_RangeQuery|LUXTUNE_KT_StyleValue, 0) \
    X(KEY_MAX_SHUTTER_NIGHT, 56, 56, doIaCmd, LUXTUNE_KT_RangeQuery|LUXTUNE_KT_StyleValue, 0) \
    X(KEY_MAX_GAIN_NIGHT, 57, 57, doIaCmd, 0, 0) \
    X(KEY_MAX_GAIN, 65, 65, doIaCmd, 0, 0) \
    X(KEY_FIX_GAIN, 66, 66, doIaCmd, 0, 0) \
    X(KEY_IRIS_SWITCH, 80, 80, doIaCmd, 0, 0) \
    X(KEY_IRIS_SPEED, 81, 81, doIaCmd, 0, 0) \
    X(KEY_IRIS_POSITION, 82, 82, doIaCmd, LUXTUNE_KT_RangeQuery, 0) \
    X(KEY_IRIS_SIZE, 83, 85, doIaCmd, 0, 0) \
    X(KEY_IRIS_UP, 17, 83, doIaCmd_User, 0, 0) \
    X(KEY_IRIS_DOWN, 18, 84, doIaCmd_User, 0, 0) \
    X(KEY_WB_MODE, 768, 768, doIaCmd, 0, 0) \
    X(KEY_R_GAIN, 770, 770, doIaCmd, 0, 0) \
    X(KEY_B_GAIN, 771, 771, doIaCmd, 0, 0) \
    X(KEY_DN_MODE, 144, 144, doIaCmd, LUXTUNE_KT_DayNightShared, 0) \
    X(KEY_DELAY, 147, 147, doIaCmd, 0, 0) \
    X(KEY_IR_SWITCH, 160, 160, doIaCmd, LUXTUNE_KT_IrUnsetReadsMinusOne, 0) \
    X(KEY_IR_MODE, 161, 161, doIaCmd, LUXTUNE_KT_IrUnsetReadsMinusOne|LUXTUNE_KT_LightPrimary, KEY_IR_MODE_INTELL) \
    X(KEY_IR_AUTO_STRG_NEAR, 162, 162, doIaCmd, 0, 0) \
    X(KEY_IR_MANUAL_STRG_NEAR, 163, 163, doIaCmd, LUXTUNE_KT_IrLimit|LUXTUNE_KT_IrUnsetReadsMinusOne|LUXTUNE_KT_LightPrimary, KEY_IR_MANUAL_STRG_NEAR_INTELL) \
    X(KEY_IR_AUTO_STRG_MEDIUM, 164, 164, doIaCmd, 0, 0) \
    X(KEY_IR_MANUAL_STRG_MEDIUM, 165, 165, doIaCmd, LUXTUNE_KT_IrUnsetReadsMinusOne|LUXTUNE_KT_LightPrimary, KEY_IR_MANUAL_STRG_MEDIUM_INTELL) \
    X(KEY_IR_AUTO_STRG_FAR, 166, 166, doIaCmd, 0, 0) \
    X(KEY_IR_MANUAL_STRG_FAR, 167, 167, doIaCmd, LUXTUNE_KT_IrLimit|LUXTUNE_KT_IrUnsetReadsMinusOne|LUXTUNE_KT_LightPrimary, KEY_IR_MANUAL_STRG_FAR_INTELL) \
    X(KEY_IR_ANTI_OVEREXP, 155, 155, doIaCmd, 0, 0) \
    X(KEY_WHITE_SWITCH, 170, 168, doIaCmd, 0, 0) \
    X(KEY_WHITE_MODE, 171, 169, doIaCmd, LUXTUNE_KT_LightPrimary, KEY_WHITE_MODE_INTELL) \
    X(KEY_WHITE_MANUAL_STRG, 172, 170, doIaCmd, LUXTUNE_KT_LightPrimary, KEY_WHITE_MANUAL_STRG_INTELL) \
    X(KEY_WHITE_MANUAL_STRG_MEDIUM, 173, 171, doIaCmd, LUXTUNE_KT_LightPrimary, KEY_WHITE_MANUAL_STRG_MEDIUM_INTELL) \
    X(KEY_WHITE_MANUAL_STRG_FAR, 174, 172, doIaCmd, LUXTUNE_KT_LightPrimary, KEY_WHITE_MANUAL_STRG_FAR_INTELL) \
    X(KEY_2D_NR_SWITCH, 2304, 2304, doIaCmd, 0, 0) \
    X(KEY_2D_NR_MODE, 2305, 2305, doIaCmd, 0, 0) \
    X(KEY_2D_NR_STRG_A, 2306, 2306, doIaCmd, 0, 0) \
    X(KEY_2D_NR_STRG_M, 2307, 2307, doIaCmd, 0, 0) \
    X(KEY_3D_NR_SWITCH, 2308, 2308, doIaCmd, 0, 0) \
    X(KEY_3D_NR_MODE, 2309, 2309, doIaCmd, 0, 0) \
    X(KEY_3D_NR_STRG_A, 2312, 2312, doIaCmd, 0, 0) \
    X(KEY_3D_NR_STRG_M, 2313, 2313, doIaCmd, 0, 0) \
    X(KEY_WDR_MODE, 2368, 2368, doHwdr, 0, 0) \
    X(KEY_WDR_STRG, 2369, 2369, doIaCmd, 0, 0) \
    X(KEY_HLC_SWITCH, 112, 112, doIaCmd, 0, 0) \
    X(KEY_HLC_STRG, 113, 113, doIaCmd, 0, 0) \
    X(KEY_BLC_SWITCH, 128, 128, doIaCmd, 0, 0) \
    X(KEY_BLC_MODE, 129, 129, doIaCmd, 0, 0) \
    X(KEY_BLC_STRG, 130, 130, doIaCmd, 0, 0) \
    X(KEY_ANTI_SHAKE_SWITCH, 2416, 2416, doDIS, 0, 0) \
    X(KEY_ANTI_SHAKE_STRG, 2417, 2417, doIaCmd, 0, 0) \
    X(KEY_DEFLG_SWITCH, 2400, 2400, doIaCmd, 0, 0) \
    X(KEY_DEFLG_STRG, 2401, 2401, doIaCmd, 0, 0) \
    X(KEY_IN_OUT_SIDE, 176, 176, doIaCmd, 0, 0) \
    X(KEY_TEST_PARAM1, 190, 190, test_debugParam, 0, 0) \
    X(KEY_TEST_PARAM2, 191, 191, test_debugParam, 0, 0) \
    X(KEY_TEST_PARAM3, 192, 192, test_debugParam, 0, 0) \
    X(KEY_TEST_PARAM4, 193, 193, test_debugParam, 0, 0) \
    X(KEY_MIRROR, 2384, 2384, doMirror, 0, 0) \
    X(KEY_BEAWAY, 2385, 2385, doBeaway, 0, 0) \
    X(KEY_DTN_THR, 145, 145, doDNThr, LUXTUNE_KT_DayNightShared, 0) \
    X(KEY_NTD_THR, 146, 146, doDNThr, LUXTUNE_KT_DayNightShared, 0) \
    X(KEY_DN_SENSITIVITY, 154, 154, doDNThr, 0, 0) \
    X(KEY_DTN_H, 149, 149, doDNTime, LUXTUNE_KT_DayNightShared, 0) \
    X(KEY_DTN_M, 150, 150, doDNTime, LUXTUNE_KT_DayNightShared, 0) \
    X(KEY_NTD_H, 151, 151, doDNTime, LUXTUNE_KT_DayNightShared, 0) \
    X(KEY_NTD_M, 152, 152, doDNTime, LUXTUNE_KT_DayNightShared, 0) \
    X(KEY_AUTO_FOCUS_MODE, 1536, 1536, doIaCmd, 0, 0) \
    X(KEY_AUTO_FOCUS_NEAR_LIMIT, 1537, 1537, doIaCmd, LUXTUNE_KT_RangeQuery|LUXTUNE_KT_StyleValue, 0) \
    X(KEY_AUTO_FOCUS_SENSITIVITY, 1538, 1538, doIaCmd, 0, 0) \
    X(KEY_AUTO_FOCUS_ONCE, 1539, 1539, doIaCmd_User, 0, 0) \
    X(KEY_LENS_RESET, 1616, 1616, doIaCmd_User, 0, 0) \
    X(KEY_ZOOM_OUT, 1570, 1570, doIaCmd_User, 0, 0) \
    X(KEY_ZOOM_IN, 1569, 1569, doIaCmd_User, 0, 0) \
    X(KEY_FOCUS_NEAR, 1553, 1553, doIaCmd_User, 0, 0) \
    X(KEY_FOCUS_FAR, 1554, 1554, doIaCmd_User, 0, 0) \
    X(KEY_DIGITAL_ZOOM, 1584, 1584, doIaCmd, 0, 0) \
    X(KEY_MZOOM_SPEED, 1571, 1571, doIaCmd, 0, 0) \
    X(KEY_MIXSTREAM_THERMAL_TO_VISION_SYNC_FOV, 8104, 8104, doIoCrtl, 0, 0) \
    X(KEY_MIXSTREAM_DISTANCE, 8100, 8100, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_MIXSTREAM_DISTANCE_Y_OFFSET, 8101, 8101, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_MIXSTREAM_DISTANCE_WIDTH_OFFSET, 8102, 8102, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_MIXSTREAM_DISTANCE_HEIGHT_OFFSET, 8103, 8103, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_MIXSTREAM_TYPE, 8105, 8105, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_SCHEME_MODE, 8000, 0, NULL, 0, 0) \
    X(KEY_SCHEME_START_HOUR, 8001, 0, NULL, LUXTUNE_KT_CacheOnly, 0) \
    X(KEY_SCHEME_START_MIN, 8002, 0, NULL, LUXTUNE_KT_CacheOnly, 0) \
    X(KEY_SCHEME_END_HOUR, 8003, 0, NULL, LUXTUNE_KT_CacheOnly, 0) \
    X(KEY_SCHEME_END_MIN, 8004, 0, NULL, LUXTUNE_KT_CacheOnly, 0) \
    X(KEY_EMPTY1, 10, 0, NULL, LUXTUNE_KT_CacheOnly, 0) \
    X(KEY_EMPTY2, 11, 0, NULL, LUXTUNE_KT_CacheOnly, 0) \
    X(KEY_EMPTY3, 13, 0, NULL, LUXTUNE_KT_CacheOnly, 0) \
    X(KEY_MF_POSITION, 1552, 1552, doIaCmd, 0, 0) \
    X(KEY_MZ_POSITION, 1568, 1568, doIaCmd, 0, 0) \
    X(KEY_CAP_OFF_ADJ_DIRECTION, 2432, 2432, doImageAdjust, 0, 0) \
    X(KEY_CAP_OFF_ADJ_STEP, 2433, 2433, doIaCmd, 0, 0) \
    X(KEY_CAP_OFF_ADJ_H_MIN, 2434, 2434, doIaCmd, 0, 0) \
    X(KEY_CAP_OFF_ADJ_H_MAX, 2435, 2435, doIaCmd, 0, 0) \
    X(KEY_CAP_OFF_ADJ_H_CUR, 2436, 2436, doImageAdjust, 0, 0) \
    X(KEY_CAP_OFF_ADJ_V_MIN, 2437, 2437, doIaCmd, 0, 0) \
    X(KEY_CAP_OFF_ADJ_V_MAX, 2438, 2438, doIaCmd, 0, 0) \
    X(KEY_CAP_OFF_ADJ_V_CUR, 2439, 2439, doImageAdjust, 0, 0) \
    X(KEY_SENSOR_FPS, 2497, 2464, doIaCmd_User, 0, 0) \
    X(KEY_FREEZE, 2512, 2512, doIaCmd, 0, 0) \
    X(KEY_GAMMA, 2528, 2528, doIaCmd, 0, 0) \
    X(KEY_DN_AF_MODE, 2560, 2560, doIaCmd, 0, 0) \
    X(KEY_NONE_COLOR_MODE, 8201, 8201, doIaCmd, 0, 0) \
    X(KEY_DVE_MODE, 8202, 8202, doIaCmd, 0, 0) \
    X(KEY_AUTO_TIME, 8203, 8203, doIaCmd, 0, 0) \
    X(KEY_AUTO_TEMPR, 8209, 8209, doIaCmd, 0, 0) \
    X(KEY_CONTROL_FFC_MODE, 8204, 8204, doIaCmd, 0, 0) \
    X(KEY_IMAGES_ADJUST, 8205, 8205, doIaCmd, 0, 0) \
    X(KEY_IMAGES_REGULATE, 8206, 8206, doIaCmd, 0, 0) \
    X(KEY_FOCUS_SPEED_LEVEL, 8207, 8207, doIaCmd, 0, 0) \
    X(KEY_DVE_TYPE, 8208, 8208, doIaCmd, 0, 0) \
    X(KEY_SHUTTER_ADJUST, 8211, 8211, doIaCmdShutter, 0, 0) \
    X(KEY_BACKGROUND_ADJUST, 8212, 8212, doIaCmd_User, 0, 0) \
    X(KEY_TEMPERATURE_STRIP_SWITCH, 8217, 8217, doIaCmd, 0, 0) \
    X(IA_CMD_UI_SHUTTER_RESET, 8231, 8231, doIaCmd_User, 0, 0) \
    X(KEY_PANO_STITCH_DIST, 9000, 9000, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_SAVE, 9001, 9001, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_RESET, 9002, 9002, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_PREVIEW, 9003, 9003, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_ADJUST_EN, 9004, 9004, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_ID, 9005, 9005, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_ADJUST_EN_1, 9101, 9101, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_YAW_1, 9102, 9102, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_PITCH_1, 9103, 9103, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_ROLL_1, 9104, 9104, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_OFFSETX_1, 9105, 9105, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_OFFSETY_1, 9106, 9106, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_ADJUST_EN_2, 9201, 9201, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_YAW_2, 9202, 9202, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_PITCH_2, 9203, 9203, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_ROLL_2, 9204, 9204, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_OFFSETX_2, 9205, 9205, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_OFFSETY_2, 9206, 9206, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_ADJUST_EN_3, 9301, 9301, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_YAW_3, 9302, 9302, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_PITCH_3, 9303, 9303, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_ROLL_3, 9304, 9304, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_OFFSETX_3, 9305, 9305, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_OFFSETY_3, 9306, 9306, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_ADJUST_EN_4, 9401, 9401, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_YAW_4, 9402, 9402, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_PITCH_4, 9403, 9403, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_ROLL_4, 9404, 9404, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_OFFSETX_4, 9405, 9405, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_PANO_OFFSETY_4, 9406, 9406, doIaCmd_PanoTuning, 0, 0) \
    X(KEY_IR_MODE_INTELL, 168, 0, NULL, LUXTUNE_KT_LightIntelligent, KEY_IR_MODE) \
    X(KEY_WHITE_MODE_INTELL, 175, 0, NULL, LUXTUNE_KT_LightIntelligent, KEY_WHITE_MODE) \
    X(KEY_IR_MANUAL_STRG_NEAR_INTELL, 200, 0, NULL, LUXTUNE_KT_LightIntelligent, KEY_IR_MANUAL_STRG_NEAR) \
    X(KEY_WHITE_MANUAL_STRG_INTELL, 203, 0, NULL, LUXTUNE_KT_LightIntelligent, KEY_WHITE_MANUAL_STRG) \
    X(KEY_LIGHT_TYPE, 224, 224, doIaCmd, 0, 0) \
    X(KEY_LDC_SWITCH, 2048, 2048, doIaCmd, 0, 0) \
    X(KEY_LDC_STRG, 2064, 2064, doIaCmd, 0, 0) \
    X(KEY_WB_RG, 772, 772, doIaCmd, 0, 0) \
    X(KEY_WB_BG, 773, 773, doIaCmd, 0, 0)

/// @brief Intelligent-light partners with no row of their own, in the row form of
/// #LUXTUNE_SENSOR_KEYS.
///
/// The batch applies them through their primary key's row; they are constants of SensorKeys.h,
/// not enumerators, and the key catalogue does not list them.
#define LUXTUNE_SENSOR_PARTNER_KEYS(X) \
    X(KEY_IR_MANUAL_STRG_MEDIUM_INTELL, 201, 0, NULL, LUXTUNE_KT_LightIntelligent, KEY_IR_MANUAL_STRG_MEDIUM) \
    X(KEY_IR_MANUAL_STRG_FAR_INTELL, 202, 0, NULL, LUXTUNE_KT_LightIntelligent, KEY_IR_MANUAL_STRG_FAR) \
    X(KEY_WHITE_MANUAL_STRG_MEDIUM_INTELL, 204, 0, NULL, LUXTUNE_KT_LightIntelligent, KEY_WHITE_MANUAL_STRG_MEDIUM) \
    X(KEY_WHITE_MANUAL_STRG_FAR_INTELL, 205, 0, NULL, LUXTUNE_KT_LightIntelligent, KEY_WHITE_MANUAL_STRG_FAR)
// clang-format on
