/* The interface between the engine and a calculation plug-in: a shared library
   that exports one C function, OVPlugInEntry, which returns its description.
   Plain C, so that a plug-in needs nothing of the program's C++ to be built. */
#ifndef OV_PLUGIN_API_H
#define OV_PLUGIN_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The interface version this engine speaks; a plug-in of another is refused. */
#define OV_PLUGIN_API_VERSION 1

/* A value handed to or taken from a plug-in function. Text is UTF-8 and belongs
   to whoever made the value: the engine copies a result's text at once. */
typedef struct OVPlugInValue {
    int32_t isText; /* 0: number, 1: text */
    double number;
    const char* text;
} OVPlugInValue;

/* What the program offers a plug-in. Both answer 0 on success, 5 for a missing
   argument, 100 when the file or window is not found, 104 for a missing script. */
typedef struct OVPlugInServices {
    /* Runs a script of an open file (by the file's and the script's names). */
    int32_t (*startScript)(const char* fileName, const char* scriptName, int32_t control, const char* parameter);
    /* Evaluates a formula in the context of the front window; the result's
       text stays valid until the next call. */
    int32_t (*evaluate)(const char* formula, OVPlugInValue* result);
} OVPlugInServices;

typedef struct OVPlugInFunction {
    const char* name;      /* as formulas write it */
    const char* prototype; /* as the function list shows it, e.g. "Twice ( number )" */
    int32_t minArgs;
    int32_t maxArgs;
    /* 0 on success with the result set; anything else makes the calculation's
       result invalid. */
    int32_t (*call)(const OVPlugInValue* args, int32_t count, OVPlugInValue* result);
} OVPlugInFunction;

typedef struct OVPlugInDescription {
    uint32_t apiVersion; /* OV_PLUGIN_API_VERSION */
    char id[4];          /* four characters, unique among plug-ins */
    const char* name;
    /* 0 when the plug-in may be used; anything else refuses it. */
    int32_t (*start)(const OVPlugInServices* services);
    void (*shutdown)(void);
    const OVPlugInFunction* functions;
    int32_t functionCount;
} OVPlugInDescription;

typedef const OVPlugInDescription* (*OVPlugInEntryFunction)(void);
#define OV_PLUGIN_ENTRY_NAME "OVPlugInEntry"

#ifdef __cplusplus
}
#endif

#endif
