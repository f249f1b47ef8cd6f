/*
 * kivo.dll: the exported functions.
 *
 * Every function is stdcall with an undecorated name. Texts are NUL-terminated
 * UTF-16 (wchar_t). Objects are reached through opaque handles, each released
 * with KIVO_IBase_Release; every returned text is released with
 * KIVO_freeWideString. A function that fails returns 0, NULL or false and
 * leaves the message and type of the failure as the calling thread's last
 * error (KIVO_GetLastErrorMessage, KIVO_GetLastErrorType).
 */
#ifndef KIVO_KIVO_H
#define KIVO_KIVO_H

#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#  define KIVO_CALL __stdcall
#  ifdef KIVO_BUILDING_DLL
#    define KIVO_API __declspec(dllexport)
#  else
#    define KIVO_API __declspec(dllimport)
#  endif
#else
#  define KIVO_CALL
#  define KIVO_API
#endif

/* An opaque handle to a counted object or a text held by the library. */
typedef struct KIVO_Handle_* KIVO_HANDLE;
/* Boolean results are the 32-bit values 1 and 0. */
typedef int KIVO_BOOL;

/* ---- Core ---------------------------------------------------------------- */

/* Destroys every global service, the last created first. */
KIVO_API void KIVO_CALL KIVO_CleanupGlobalInstances(void);

#ifdef __cplusplus
}
#endif

#endif /* KIVO_KIVO_H */
