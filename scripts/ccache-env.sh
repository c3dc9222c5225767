# Sourced by the build scripts from the root of a clone. Compiles go through
# ccache when it is installed, with paths taken relative to the clone, so that
# every clone on the machine (CI's fresh ones included) shares one cache.
ov_launcher=()
if command -v ccache >/dev/null && [[ -z "${CCACHE_DISABLE:-}" ]]; then
    ov_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$PWD"
    # Debug information names the clone that compiled first; the tests never read it.
    export CCACHE_NOHASHDIR=1
fi
