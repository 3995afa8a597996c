/*
 * The camera SDK as the capture program uses it: a C API for cooled scientific cameras.
 * This build implements it on the virtual cabinet (library sim_camera_sdk); the functions,
 * types, parameter ids and constants below are exactly those the camera code needs.
 *
 * Conventions
 *   - Every pl_* function except pl_error_code returns PL_TRUE on success and PL_FALSE on
 *     failure; after a failure pl_error_code() gives the code and pl_error_message() its text.
 *     A successful call leaves the last error as it was.
 *   - Calls are made from one thread (the camera's worker). The end-of-frame callback runs on a
 *     thread of the SDK; it must return quickly and must not call pl_* functions except
 *     pl_exp_get_latest_frame and pl_exp_check_status.
 *   - No callback is delivered after pl_exp_abort, pl_exp_finish_seq, pl_exp_stop_cont,
 *     pl_cam_deregister_callback, pl_cam_close or pl_pvcam_uninit has returned, and an aborted
 *     exposure delivers no end-of-frame at all.
 *
 * Buffers (owned by the caller)
 *   - pl_exp_start_seq writes one frame (the byte count pl_exp_setup_seq reported) into the
 *     caller's buffer; the frame is complete when the end-of-frame callback runs or
 *     pl_exp_check_status reports PL_STATUS_COMPLETE. The buffer must live until
 *     pl_exp_finish_seq or pl_exp_abort has returned.
 *   - pl_exp_start_cont fills the caller's circular buffer frame after frame (size / frame bytes
 *     slots, at least two, oldest overwritten); pl_exp_get_latest_frame points into it at the newest complete
 *     frame, which stays untouched until the SDK has filled every other slot once more. The
 *     buffer must live until pl_exp_stop_cont or pl_exp_abort has returned.
 *   - Frames are 16-bit unsigned pixels, row after row, (region width / binning) x
 *     (region height / binning), with integer divisions.
 */
#ifndef NIVO_CAMERA_SDK_H
#define NIVO_CAMERA_SDK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int16_t pl_bool;
#define PL_FALSE 0
#define PL_TRUE 1

/* Text buffer sizes, terminating zero included. */
#define PL_CAM_NAME_LEN 32   /* pl_cam_get_name */
#define PL_ERROR_MSG_LEN 256 /* pl_error_message */
#define PL_TEXT_PARAM_LEN 64 /* text parameters (serial number, chip name, post-processing names) */

/* --- attributes for pl_get_param ------------------------------------------------------------
 * ATTR_CURRENT, ATTR_MIN, ATTR_MAX, ATTR_INCREMENT: a value of the parameter's own type.
 * ATTR_COUNT: uint32_t, the number of entries of an enumeration (or of values in its range).
 * ATTR_AVAIL: pl_bool, whether the camera has the parameter (false also for unknown ids).
 */
#define ATTR_CURRENT 0
#define ATTR_COUNT 1
#define ATTR_MIN 3
#define ATTR_MAX 4
#define ATTR_INCREMENT 6
#define ATTR_AVAIL 8

/* --- parameters ---------------------------------------------------------------------------
 * Each id with its value type and whether it can be set (rw) or only read (ro).
 */
#define PARAM_HEAD_SER_NUM_ALPHA 0x0C010001u /* char[PL_TEXT_PARAM_LEN], ro: serial number */
#define PARAM_DD_VERSION 0x0C010002u         /* uint16_t, ro: driver version, major << 8 | minor << 4 | build */
#define PARAM_CHIP_NAME 0x0C010003u          /* char[PL_TEXT_PARAM_LEN], ro: sensor name */
#define PARAM_CAM_FW_VERSION 0x0C010004u     /* uint16_t, ro: firmware version, major << 8 | minor */
#define PARAM_FRAME_CAPABLE 0x0C010005u      /* pl_bool, ro: the sensor has frame transfer */
#define PARAM_PMODE 0x0C010006u              /* int32_t enumeration, rw: PMODE_NORMAL, PMODE_FT */
#define PARAM_READOUT_PORT 0x0C010007u       /* int32_t enumeration, rw: readout port */
#define PARAM_SPDTAB_INDEX 0x0C010008u       /* int16_t, rw: speed index of the selected port, 0..count-1 */
#define PARAM_PIX_TIME 0x0C010009u           /* uint16_t, ro: ns per pixel at the selected port and speed */
#define PARAM_BIT_DEPTH 0x0C01000Au          /* int16_t, ro: bits per pixel at the selected port and speed */
#define PARAM_GAIN_INDEX 0x0C01000Bu         /* int16_t, rw: gain index, ATTR_MIN..ATTR_MAX by ATTR_INCREMENT */
#define PARAM_SER_SIZE 0x0C01000Cu           /* uint16_t, ro: sensor width in pixels */
#define PARAM_PAR_SIZE 0x0C01000Du           /* uint16_t, ro: sensor height in pixels */
#define PARAM_CLEAR_CYCLES 0x0C01000Eu       /* uint16_t, rw: sensor clears before an exposure */
#define PARAM_CLEAR_MODE 0x0C01000Fu         /* int32_t enumeration, rw: CLEAR_NEVER, CLEAR_PRE_EXPOSURE, CLEAR_PRE_SEQUENCE */
#define PARAM_TEMP 0x0C010010u               /* int16_t, ro: sensor temperature in hundredths of a degree C */
#define PARAM_TEMP_SETPOINT 0x0C010011u      /* int16_t, rw: cooling set-point in hundredths of a degree C */
#define PARAM_SMART_STREAM_MODE 100795069u   /* uint16_t, rw: smart streaming (not available on this camera) */
#define PARAM_PP_INDEX 16908831u             /* int16_t, rw: selects a post-processing feature */
#define PARAM_PP_FEAT_NAME 218235422u        /* char[PL_TEXT_PARAM_LEN], ro: name of the selected feature */
#define PARAM_PP_PARAM_INDEX 16908833u       /* int16_t, rw: selects a parameter of the selected feature */
#define PARAM_PP_PARAM_NAME 218235426u       /* char[PL_TEXT_PARAM_LEN], ro: name of the selected feature parameter */
#define PARAM_PP_PARAM 117572131u            /* uint32_t, rw: value of the selected feature parameter */

/* Values of the enumerated parameters. */
#define PMODE_NORMAL 0
#define PMODE_FT 1
#define CLEAR_NEVER 0
#define CLEAR_PRE_EXPOSURE 1
#define CLEAR_PRE_SEQUENCE 2

/* --- acquisition --------------------------------------------------------------------------- */

/* A sensor region in pixels (first and last inclusive) with its binning. */
typedef struct pl_region {
    uint16_t serialStart, serialEnd, serialBin;       /* columns */
    uint16_t parallelStart, parallelEnd, parallelBin; /* rows */
} pl_region;

#define PL_OPEN_EXCLUSIVE 0      /* pl_cam_open mode */
#define PL_EXPOSE_TIMED 0        /* exposure mode: the exposure time is given in ms */
#define PL_CIRC_OVERWRITE 1      /* pl_exp_setup_cont buffer mode: the newest frame overwrites the oldest */
#define CCS_NO_CHANGE 1          /* pl_exp_abort: halt the readout, leave the sensor as it is */
#define CCS_HALT_AND_CLEAR 3     /* pl_exp_stop_cont: halt the readout and clear the sensor */
#define PL_CALLBACK_EOF 1        /* pl_cam_register_callback: end of frame */

/* pl_exp_check_status */
#define PL_STATUS_IDLE 0         /* nothing started (or finished and collected) */
#define PL_STATUS_EXPOSING 1
#define PL_STATUS_READING 2
#define PL_STATUS_COMPLETE 3     /* a frame is in the buffer */
#define PL_STATUS_FAILED 4

/* End-of-frame notification: `context` is the pointer given at registration. */
typedef void (*pl_callback)(void *context);

/* --- error codes (pl_error_code) -------------------------------------------------------------- */
#define PL_ERR_NONE 0
#define PL_ERR_NOT_INITIALIZED 1      /* pl_pvcam_init has not been called */
#define PL_ERR_ALREADY_INITIALIZED 2
#define PL_ERR_BAD_ARGUMENT 3         /* null pointer, unknown attribute, bad index or mode */
#define PL_ERR_NO_CAMERA 4            /* no camera of that index or name */
#define PL_ERR_CAMERA_OPEN 5          /* the camera is already open */
#define PL_ERR_BAD_HANDLE 6           /* not the handle of an open camera */
#define PL_ERR_PARAM_NOT_AVAILABLE 7
#define PL_ERR_PARAM_READ_ONLY 8
#define PL_ERR_ATTR_NOT_SUPPORTED 9   /* e.g. ATTR_MIN of a text parameter */
#define PL_ERR_VALUE_OUT_OF_RANGE 10
#define PL_ERR_BAD_REGION 11          /* region outside the sensor or binning not 1..8 */
#define PL_ERR_NOT_SET_UP 12          /* start without a matching set-up */
#define PL_ERR_BUSY 13                /* an acquisition is running */
#define PL_ERR_BUFFER_TOO_SMALL 14
#define PL_ERR_NO_FRAME 15            /* no complete frame yet */
#define PL_ERR_CAMERA_NOT_RESPONDING 180 /* the camera stopped answering (cable, power) */

/* --- functions ------------------------------------------------------------------------------ */

pl_bool pl_pvcam_init(void);
/* Closes every open camera (stopping its acquisition) and releases the SDK. */
pl_bool pl_pvcam_uninit(void);

pl_bool pl_cam_get_total(int16_t *totalCameras);
/* `name` receives PL_CAM_NAME_LEN bytes at most. */
pl_bool pl_cam_get_name(int16_t cameraIndex, char *name);
pl_bool pl_cam_open(const char *cameraName, int16_t *handle, int16_t openMode);
pl_bool pl_cam_close(int16_t handle);

pl_bool pl_get_param(int16_t handle, uint32_t paramId, int16_t attribute, void *value);
pl_bool pl_set_param(int16_t handle, uint32_t paramId, const void *value);
/* Length (terminating zero included) of the name of enumeration entry `index`. */
pl_bool pl_enum_str_length(int16_t handle, uint32_t paramId, uint32_t index, uint32_t *length);
/* Value and name of enumeration entry `index`; `desc` receives at most `length` bytes. */
pl_bool pl_get_enum_param(int16_t handle, uint32_t paramId, uint32_t index, int32_t *value, char *desc,
                          uint32_t length);

/* Single frames: set up one exposure of one region; `frameBytes` gets the size of the frame. */
pl_bool pl_exp_setup_seq(int16_t handle, uint16_t exposureCount, uint16_t regionCount, const pl_region *regions,
                         int16_t exposureMode, uint32_t exposureMs, uint32_t *frameBytes);
pl_bool pl_exp_start_seq(int16_t handle, void *frame);
/* Ends the sequence after its frame (or its failure); `hbuf` is unused (0). */
pl_bool pl_exp_finish_seq(int16_t handle, void *frame, int16_t hbuf);

/* Streaming: set up a region for continuous exposures into a circular buffer. */
pl_bool pl_exp_setup_cont(int16_t handle, uint16_t regionCount, const pl_region *regions, int16_t exposureMode,
                          uint32_t exposureMs, uint32_t *frameBytes, int16_t bufferMode);
/* Starts streaming into `buffer` of `bufferBytes` (at least one frame). */
pl_bool pl_exp_start_cont(int16_t handle, void *buffer, uint32_t bufferBytes);
pl_bool pl_exp_stop_cont(int16_t handle, int16_t ccsMode);
/* The newest complete frame of the circular buffer. */
pl_bool pl_exp_get_latest_frame(int16_t handle, void **frame);

/* Halts whatever acquisition runs (single frame or streaming). */
pl_bool pl_exp_abort(int16_t handle, int16_t ccsMode);
/* Status of the running acquisition and the bytes of the current frame received so far. */
pl_bool pl_exp_check_status(int16_t handle, int16_t *status, uint32_t *bytesArrived);

/* One callback per camera and event; registering again replaces it. */
pl_bool pl_cam_register_callback(int16_t handle, int32_t event, pl_callback callback, void *context);
pl_bool pl_cam_deregister_callback(int16_t handle, int32_t event);

/* Code of the last failure (PL_ERR_NONE when nothing failed since pl_pvcam_init). */
int16_t pl_error_code(void);
/* Text of an error code into `message` (PL_ERROR_MSG_LEN bytes at most). */
pl_bool pl_error_message(int16_t code, char *message);

#ifdef __cplusplus
}
#endif

#endif /* NIVO_CAMERA_SDK_H */
