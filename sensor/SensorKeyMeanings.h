// SPDX-License-Identifier: Apache-2.0
/// @file
/// @brief What each key of the key-command table does, in one line a firmware engineer reads at
/// a glance.
///
/// One row per row of #LUXTUNE_SENSOR_KEYS, in the same order, so that a host can expand both
/// lists side by side. The type, range or menu of a key are not here: a device's own UI style
/// decides them (ISensorController::getUIStyleFile), and the reference's key page shows those of
/// the sample device.
#pragma once

// clang-format off
/// @brief The meaning of every key, in table order.
///
/// Expands X(name, meaning) once per row of #LUXTUNE_SENSOR_KEYS: the key's enumerator name and
/// a string literal saying what its value sets. For example:
/// @code
/// #define HOST_KEY_MEANING(name, meaning) {name, meaning},
/// static const struct { u32 nKey; const char* szMeaning; } kMeanings[] = {
///     LUXTUNE_SENSOR_KEY_MEANINGS(HOST_KEY_MEANING)};
/// #undef HOST_KEY_MEANING
/// @endcode
/// @see @ref keys (every key with its command, handler, type, range or menu and meaning).
#define LUXTUNE_SENSOR_KEY_MEANINGS(X) \
    X(KEY__DDE_MANUAL_STRG, "Detail enhancement strength; on a thermal core, the one used while KEY_DVE_MODE is manual") \
    X(KEY_BRIGHTNESS, "Picture brightness: the auto exposure's target level") \
    X(KEY_SATURATION, "Colour saturation") \
    X(KEY_CONTRAST, "Picture contrast") \
    X(KEY_SHARPNESS, "Sharpening strength") \
    X(KEY_METER_AREA, "Part of the frame the auto exposure meters on") \
    X(KEY_EXPOSE_MODE, "Exposure mode: auto, shutter, gain or iris priority, or manual") \
    X(KEY_MAX_SHUTTER, "Slowest shutter the auto exposure may use by day, as N of 1/N s (the style's 100 keeps the ISP's default)") \
    X(KEY_FIX_SHUTTER, "Shutter used in shutter-priority and manual exposure, as N of 1/N s") \
    X(KEY_MIN_SHUTTER, "Fastest shutter the auto exposure may use by day, as N of 1/N s") \
    X(KEY_TRAFFIC_LEVEL, "How strongly the auto exposure prefers short shutters to freeze moving objects") \
    X(KEY_MIN_SHUTTER_NIGHT, "Fastest shutter the auto exposure may use at night, as N of 1/N s") \
    X(KEY_MAX_SHUTTER_NIGHT, "Slowest shutter the auto exposure may use at night, as N of 1/N s") \
    X(KEY_MAX_GAIN_NIGHT, "Highest sensor gain the auto exposure may use at night") \
    X(KEY_MAX_GAIN, "Highest sensor gain the auto exposure may use by day") \
    X(KEY_FIX_GAIN, "Sensor gain used in gain-priority and manual exposure") \
    X(KEY_IRIS_SWITCH, "Iris control: fixed, or driven by the auto exposure") \
    X(KEY_IRIS_SPEED, "How fast the auto iris reacts") \
    X(KEY_IRIS_POSITION, "Aperture of a fixed iris, as an F-number code (BCD: integer part in bits 8-15, tenths in bits 0-7)") \
    X(KEY_IRIS_SIZE, "Widest opening the auto iris may use, in percent") \
    X(KEY_IRIS_UP, "Open the iris one step (a one-shot action, held back while the controller is busy)") \
    X(KEY_IRIS_DOWN, "Close the iris one step (a one-shot action, held back while the controller is busy)") \
    X(KEY_WB_MODE, "White balance mode: auto, manual or a fixed light source") \
    X(KEY_R_GAIN, "Red channel gain when the white balance is manual") \
    X(KEY_B_GAIN, "Blue channel gain when the white balance is manual") \
    X(KEY_DN_MODE, "Day/night mode: auto by light level, forced colour, forced black and white, or timed") \
    X(KEY_DELAY, "Seconds the light level must stay past a threshold before day/night switches") \
    X(KEY_IR_SWITCH, "Infrared illuminator on or off") \
    X(KEY_IR_MODE, "Infrared strength control: auto, following the zoom, or manual (light type not smart)") \
    X(KEY_IR_AUTO_STRG_NEAR, "Highest strength of the near infrared LEDs when the infrared mode is auto") \
    X(KEY_IR_MANUAL_STRG_NEAR, "Strength of the near infrared LEDs when the infrared mode is manual (capped on a limited supply)") \
    X(KEY_IR_AUTO_STRG_MEDIUM, "Highest strength of the medium-range infrared LEDs when the infrared mode is auto") \
    X(KEY_IR_MANUAL_STRG_MEDIUM, "Strength of the medium-range infrared LEDs when the infrared mode is manual") \
    X(KEY_IR_AUTO_STRG_FAR, "Highest strength of the far infrared LEDs when the infrared mode is auto") \
    X(KEY_IR_MANUAL_STRG_FAR, "Strength of the far infrared LEDs when the infrared mode is manual (capped on a limited supply)") \
    X(KEY_IR_ANTI_OVEREXP, "Dim the infrared light so that near objects do not overexpose at night") \
    X(KEY_WHITE_SWITCH, "White-light illuminator on or off") \
    X(KEY_WHITE_MODE, "White-light control: auto, manual or on alarm (light type not smart)") \
    X(KEY_WHITE_MANUAL_STRG, "Strength of the near white light when its mode is manual") \
    X(KEY_WHITE_MANUAL_STRG_MEDIUM, "Strength of the medium-range white light when its mode is manual") \
    X(KEY_WHITE_MANUAL_STRG_FAR, "Strength of the far white light when its mode is manual") \
    X(KEY_2D_NR_SWITCH, "Spatial (2D) noise reduction on or off") \
    X(KEY_2D_NR_MODE, "Spatial noise reduction mode: auto or manual") \
    X(KEY_2D_NR_STRG_A, "Highest spatial noise reduction strength when the mode is auto") \
    X(KEY_2D_NR_STRG_M, "Spatial noise reduction strength when the mode is manual") \
    X(KEY_3D_NR_SWITCH, "Temporal (3D) noise reduction on or off") \
    X(KEY_3D_NR_MODE, "Temporal noise reduction mode: auto or manual") \
    X(KEY_3D_NR_STRG_A, "Highest 3D noise reduction strength when the mode is auto") \
    X(KEY_3D_NR_STRG_M, "3D noise reduction strength when the mode is manual") \
    X(KEY_WDR_MODE, "Wide dynamic range: off, on or auto (stored as 0 where the stream cannot take WDR)") \
    X(KEY_WDR_STRG, "Wide dynamic range strength while WDR is on") \
    X(KEY_HLC_SWITCH, "Highlight compensation (masks bright spots such as headlights) on or off") \
    X(KEY_HLC_STRG, "Highlight compensation strength") \
    X(KEY_BLC_SWITCH, "Backlight compensation on or off") \
    X(KEY_BLC_MODE, "Area the backlight compensation exposes for") \
    X(KEY_BLC_STRG, "Backlight compensation strength") \
    X(KEY_ANTI_SHAKE_SWITCH, "Electronic image stabilisation on or off (the video module hears of it first)") \
    X(KEY_ANTI_SHAKE_STRG, "Electronic image stabilisation strength") \
    X(KEY_DEFLG_SWITCH, "Defog (haze removal) on or off") \
    X(KEY_DEFLG_STRG, "Defog strength") \
    X(KEY_IN_OUT_SIDE, "Scene the tuning is for: outdoor or indoor") \
    X(KEY_TEST_PARAM1, "Bring-up test value 1: handed to the host's video module only, never to the ISP") \
    X(KEY_TEST_PARAM2, "Bring-up test value 2: handed to the host's video module only, never to the ISP") \
    X(KEY_TEST_PARAM3, "Bring-up test value 3: handed to the host's video module only, never to the ISP") \
    X(KEY_TEST_PARAM4, "Bring-up test value 4: handed to the host's video module only, never to the ISP") \
    X(KEY_MIRROR, "Mirror, flip or both (mirror and flip trade places while corridor mode is on)") \
    X(KEY_BEAWAY, "Corridor mode: the picture turned for tall scenes; sends the mirror again (stored as 0 where hidden)") \
    X(KEY_DTN_THR, "Light level below which auto day/night switches to night") \
    X(KEY_NTD_THR, "Light level above which auto day/night switches back to day") \
    X(KEY_DN_SENSITIVITY, "How readily auto day/night switches") \
    X(KEY_DTN_H, "Hour at which night starts when the day/night mode is timed") \
    X(KEY_DTN_M, "Minute at which night starts when the day/night mode is timed") \
    X(KEY_NTD_H, "Hour at which day starts when the day/night mode is timed") \
    X(KEY_NTD_M, "Minute at which day starts when the day/night mode is timed") \
    X(KEY_AUTO_FOCUS_MODE, "Focus mode: auto, manual, or semi-auto (refocus after a zoom)") \
    X(KEY_AUTO_FOCUS_NEAR_LIMIT, "Closest distance the auto focus focuses at, in centimetres") \
    X(KEY_AUTO_FOCUS_SENSITIVITY, "How readily the auto focus refocuses on a change in the scene") \
    X(KEY_AUTO_FOCUS_ONCE, "Focus once now (a one-shot action; on a visible channel only with a value other than 0)") \
    X(KEY_LENS_RESET, "Recalibrate the zoom and focus motors (a one-shot action)") \
    X(KEY_ZOOM_OUT, "Zoom one step towards wide (a one-shot action)") \
    X(KEY_ZOOM_IN, "Zoom one step towards tele (a one-shot action)") \
    X(KEY_FOCUS_NEAR, "Move the focus one step nearer (a one-shot action)") \
    X(KEY_FOCUS_FAR, "Move the focus one step farther (a one-shot action)") \
    X(KEY_DIGITAL_ZOOM, "Digital zoom beyond the optical range on or off") \
    X(KEY_MZOOM_SPEED, "Speed of the zoom motor") \
    X(KEY_MIXSTREAM_THERMAL_TO_VISION_SYNC_FOV, "Make the visible camera follow the thermal field of view: camera 1 reads the zoom synchronisation file") \
    X(KEY_MIXSTREAM_DISTANCE, "Target distance the thermal and visible pictures are fused for, in metres (video module only)") \
    X(KEY_MIXSTREAM_DISTANCE_Y_OFFSET, "Vertical offset of the thermal picture in the fused stream (video module only)") \
    X(KEY_MIXSTREAM_DISTANCE_WIDTH_OFFSET, "Width correction of the thermal picture in the fused stream (video module only)") \
    X(KEY_MIXSTREAM_DISTANCE_HEIGHT_OFFSET, "Height correction of the thermal picture in the fused stream (video module only)") \
    X(KEY_MIXSTREAM_TYPE, "Fused stream: off, picture in picture or blend (video module only)") \
    X(KEY_SCHEME_MODE, "How the current scheme is chosen: by the host, by time window or by day/night") \
    X(KEY_SCHEME_START_HOUR, "Hour at which this scheme's time window starts (kept in the scheme, never sent)") \
    X(KEY_SCHEME_START_MIN, "Minute at which this scheme's time window starts (kept in the scheme, never sent)") \
    X(KEY_SCHEME_END_HOUR, "Hour at which this scheme's time window ends, 24 for midnight (kept in the scheme, never sent)") \
    X(KEY_SCHEME_END_MIN, "Minute at which this scheme's time window ends (kept in the scheme, never sent)") \
    X(KEY_EMPTY1, "Reserved slot kept in every scheme, never shown or sent") \
    X(KEY_EMPTY2, "Reserved slot kept in every scheme, never sent") \
    X(KEY_EMPTY3, "Reserved slot kept in every scheme, never sent") \
    X(KEY_MF_POSITION, "Focus motor position") \
    X(KEY_MZ_POSITION, "Zoom motor position") \
    X(KEY_CAP_OFF_ADJ_DIRECTION, "Move the sensor crop one step to centre the optical axis (the video module hears of it)") \
    X(KEY_CAP_OFF_ADJ_STEP, "Pixels the sensor crop moves per step") \
    X(KEY_CAP_OFF_ADJ_H_MIN, "Smallest horizontal offset of the sensor crop, in pixels") \
    X(KEY_CAP_OFF_ADJ_H_MAX, "Largest horizontal offset of the sensor crop, in pixels") \
    X(KEY_CAP_OFF_ADJ_H_CUR, "Current horizontal offset of the sensor crop, in pixels (the video module hears of it)") \
    X(KEY_CAP_OFF_ADJ_V_MIN, "Smallest vertical offset of the sensor crop, in pixels") \
    X(KEY_CAP_OFF_ADJ_V_MAX, "Largest vertical offset of the sensor crop, in pixels") \
    X(KEY_CAP_OFF_ADJ_V_CUR, "Current vertical offset of the sensor crop, in pixels (the video module hears of it)") \
    X(KEY_SENSOR_FPS, "Sensor frame rate (held back while the controller is busy)") \
    X(KEY_FREEZE, "Freeze the picture while the camera moves to a preset") \
    X(KEY_GAMMA, "Gamma curve") \
    X(KEY_DN_AF_MODE, "Refocus when day/night switches") \
    X(KEY_NONE_COLOR_MODE, "Thermal palette: white hot, black hot, iron, rainbow and others") \
    X(KEY_DVE_MODE, "Thermal detail enhancement: off, auto or manual") \
    X(KEY_AUTO_TIME, "Minutes between automatic flat-field (shutter) calibrations of the thermal core") \
    X(KEY_AUTO_TEMPR, "Core temperature change, in tenths of a degree, that triggers a flat-field calibration") \
    X(KEY_CONTROL_FFC_MODE, "Flat-field (shutter) calibration of the thermal core: auto, manual or external") \
    X(KEY_IMAGES_ADJUST, "Non-uniformity correction of the thermal core: auto or manual") \
    X(KEY_IMAGES_REGULATE, "Non-uniformity correction level") \
    X(KEY_FOCUS_SPEED_LEVEL, "Speed of the thermal lens's focus motor") \
    X(KEY_DVE_TYPE, "Thermal detail enhancement type: standard, edge or texture") \
    X(KEY_SHUTTER_ADJUST, "Flat-field calibration at start-up (the first after uinit is sent even while busy)") \
    X(KEY_BACKGROUND_ADJUST, "Calibrate the thermal core against the background now (a one-shot action)") \
    X(KEY_TEMPERATURE_STRIP_SWITCH, "Temperature colour bar in the thermal picture on or off") \
    X(IA_CMD_UI_SHUTTER_RESET, "Close the thermal shutter for a calibration now (a one-shot action)") \
    X(KEY_PANO_STITCH_DIST, "Distance the panorama seams are stitched for, in metres (video module only)") \
    X(KEY_PANO_SAVE, "Store the current panorama alignment (video module only)") \
    X(KEY_PANO_RESET, "Return the panorama alignment to its factory state (video module only)") \
    X(KEY_PANO_PREVIEW, "Show the stitching seams in the picture (video module only)") \
    X(KEY_PANO_ADJUST_EN, "Manual panorama alignment on or off (video module only)") \
    X(KEY_PANO_ID, "Sensor the manual panorama alignment moves (video module only)") \
    X(KEY_PANO_ADJUST_EN_1, "Manual alignment of panorama sensor 1 on or off (video module only)") \
    X(KEY_PANO_YAW_1, "Yaw correction of panorama sensor 1 (video module only)") \
    X(KEY_PANO_PITCH_1, "Pitch correction of panorama sensor 1 (video module only)") \
    X(KEY_PANO_ROLL_1, "Roll correction of panorama sensor 1 (video module only)") \
    X(KEY_PANO_OFFSETX_1, "Horizontal offset of panorama sensor 1 (video module only)") \
    X(KEY_PANO_OFFSETY_1, "Vertical offset of panorama sensor 1 (video module only)") \
    X(KEY_PANO_ADJUST_EN_2, "Manual alignment of panorama sensor 2 on or off (video module only)") \
    X(KEY_PANO_YAW_2, "Yaw correction of panorama sensor 2 (video module only)") \
    X(KEY_PANO_PITCH_2, "Pitch correction of panorama sensor 2 (video module only)") \
    X(KEY_PANO_ROLL_2, "Roll correction of panorama sensor 2 (video module only)") \
    X(KEY_PANO_OFFSETX_2, "Horizontal offset of panorama sensor 2 (video module only)") \
    X(KEY_PANO_OFFSETY_2, "Vertical offset of panorama sensor 2 (video module only)") \
    X(KEY_PANO_ADJUST_EN_3, "Manual alignment of panorama sensor 3 on or off (video module only)") \
    X(KEY_PANO_YAW_3, "Yaw correction of panorama sensor 3 (video module only)") \
    X(KEY_PANO_PITCH_3, "Pitch correction of panorama sensor 3 (video module only)") \
    X(KEY_PANO_ROLL_3, "Roll correction of panorama sensor 3 (video module only)") \
    X(KEY_PANO_OFFSETX_3, "Horizontal offset of panorama sensor 3 (video module only)") \
    X(KEY_PANO_OFFSETY_3, "Vertical offset of panorama sensor 3 (video module only)") \
    X(KEY_PANO_ADJUST_EN_4, "Manual alignment of panorama sensor 4 on or off (video module only)") \
    X(KEY_PANO_YAW_4, "Yaw correction of panorama sensor 4 (video module only)") \
    X(KEY_PANO_PITCH_4, "Pitch correction of panorama sensor 4 (video module only)") \
    X(KEY_PANO_ROLL_4, "Roll correction of panorama sensor 4 (video module only)") \
    X(KEY_PANO_OFFSETX_4, "Horizontal offset of panorama sensor 4 (video module only)") \
    X(KEY_PANO_OFFSETY_4, "Vertical offset of panorama sensor 4 (video module only)") \
    X(KEY_IR_MODE_INTELL, "Infrared strength control while the light type is smart (applied through KEY_IR_MODE)") \
    X(KEY_WHITE_MODE_INTELL, "White-light control while the light type is smart (applied through KEY_WHITE_MODE)") \
    X(KEY_IR_MANUAL_STRG_NEAR_INTELL, "Near infrared strength while the light type is smart (applied through KEY_IR_MANUAL_STRG_NEAR)") \
    X(KEY_WHITE_MANUAL_STRG_INTELL, "Near white-light strength while the light type is smart (applied through KEY_WHITE_MANUAL_STRG)") \
    X(KEY_LIGHT_TYPE, "Illumination type; smart (2) makes the smart partner keys live instead of their primaries") \
    X(KEY_LDC_SWITCH, "Lens distortion correction on or off (hidden where the stream cannot take it)") \
    X(KEY_LDC_STRG, "Lens distortion correction strength") \
    X(KEY_WB_RG, "Red/green fine tune of the auto white balance") \
    X(KEY_WB_BG, "Blue/green fine tune of the auto white balance")
// clang-format on
