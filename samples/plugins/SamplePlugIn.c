/* The sample calculation plug-in: two functions formulas can call, and one that
   runs a script of an open file through the program.
     SampleTwice ( number )              the number doubled
     SampleGreeting ( name )             "Hello, " and the name
     SampleRunScript ( file ; script )   0 when the script started, else the error
   Built as a library the program loads from its plug-in folders. The build
   also makes a copy whose start refuses (SAMPLE_REFUSES_START), for tests. */
#include "dbcore/OVPlugInAPI.h"

#include <stdio.h>
#include <string.h>

static const OVPlugInServices* sServices = 0;
static char sGreeting[512];

static int32_t Twice(const OVPlugInValue* args, int32_t count, OVPlugInValue* result) {
    if (count != 1 || args[0].isText) return 1;
    result->isText = 0;
    result->number = args[0].number * 2;
    return 0;
}

static int32_t Greeting(const OVPlugInValue* args, int32_t count, OVPlugInValue* result) {
    if (count != 1 || !args[0].text) return 1;
    snprintf(sGreeting, sizeof sGreeting, "Hello, %s", args[0].text);
    result->isText = 1;
    result->text = sGreeting;
    return 0;
}

static int32_t RunScript(const OVPlugInValue* args, int32_t count, OVPlugInValue* result) {
    if (count != 2 || !sServices || !sServices->startScript) return 1;
    result->isText = 0;
    result->number = sServices->startScript(args[0].text, args[1].text, 0, 0);
    return 0;
}

static int32_t Start(const OVPlugInServices* services) {
#ifdef SAMPLE_REFUSES_START
    (void)services;
    return 1;
#else
    sServices = services;
    return 0;
#endif
}

static void Shutdown(void) {
    sServices = 0;
}

static const OVPlugInFunction kFunctions[] = {
    {"SampleTwice", "SampleTwice ( number )", 1, 1, Twice},
    {"SampleGreeting", "SampleGreeting ( name )", 1, 1, Greeting},
    {"SampleRunScript", "SampleRunScript ( file ; script )", 2, 2, RunScript},
};

static const OVPlugInDescription kDescription = {
    OV_PLUGIN_API_VERSION,
#ifdef SAMPLE_REFUSES_START
    {'O', 'V', 'R', 'F'},
    "Sample (refuses to start)",
#else
    {'O', 'V', 'S', 'M'},
    "Sample functions",
#endif
    Start,
    Shutdown,
    kFunctions,
    (int32_t)(sizeof kFunctions / sizeof kFunctions[0]),
};

__attribute__((visibility("default"))) const OVPlugInDescription* OVPlugInEntry(void) {
    return &kDescription;
}
