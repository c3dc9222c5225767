/* A library that is no plug-in: it has no entry the program looks for. Tests
   put it in a plug-in folder to see it refused. */
__attribute__((visibility("default"))) int NotAPlugInAnswer(void) {
    return 42;
}
