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
/* Not guarded (they leave the last error alone): Release, getString,
   freeWideString, GetLastError*, CleanupGlobalInstances. */

/* Destroys the handle and releases its object; NULL is ignored. */
KIVO_API void KIVO_CALL KIVO_IBase_Release(KIVO_HANDLE handle);
/* The string handle's text until it is released; NULL for NULL or an object handle. */
KIVO_API const wchar_t* KIVO_CALL KIVO_getString(KIVO_HANDLE stringHandle);
/* Frees a text that an export returned; NULL is ignored. */
KIVO_API void KIVO_CALL KIVO_freeWideString(wchar_t* text);
/* New text: the message of this thread's last failure; NULL when it has none. */
KIVO_API wchar_t* KIVO_CALL KIVO_GetLastErrorMessage(void);
/* New text: the type title of this thread's last failure; NULL when it has none. */
KIVO_API wchar_t* KIVO_CALL KIVO_GetLastErrorType(void);
/* 1 when the enumeration has another element; 0 when not, on failure or for an invalid handle. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_EnumHasMore(KIVO_HANDLE enumeration);
/* Destroys every global service, the last created first; cannot fail. */
KIVO_API void KIVO_CALL KIVO_CleanupGlobalInstances(void);
/* 1 when the object handle is not NULL and holds an object, else 0; clears the last error. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_ImageObject_IsValid(KIVO_HANDLE object);

/* ---- Memory blocks ------------------------------------------------------- */

/* New block handle holding a copy of size bytes of data (unwritten bytes when data is NULL); NULL on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_MemoryBlock_create1(const void* data, int size);
/* New handle of an empty block; NULL on failure. */
KIVO_API KIVO_HANDLE KIVO_CALL KIVO_MemoryBlock_create(void);
/* 1 after copying the block's bytes to destination (room for getSize bytes); 0 on failure or for an invalid handle. */
KIVO_API KIVO_BOOL KIVO_CALL KIVO_MemoryBlock_getData(KIVO_HANDLE block, void* destination);
/* The block's own bytes, valid while the handle is held; NULL on failure or for an invalid handle. */
KIVO_API void* KIVO_CALL KIVO_MemoryBlock_getRawData(KIVO_HANDLE block);
/* The block's size in bytes; 0 on failure or for an invalid handle. */
KIVO_API int KIVO_CALL KIVO_MemoryBlock_getSize(KIVO_HANDLE block);

#ifdef __cplusplus
}
#endif

#endif /* KIVO_KIVO_H */
