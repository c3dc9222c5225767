// The precompiled headers are compiled beside this empty source.
