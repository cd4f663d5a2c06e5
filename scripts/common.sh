# Shared by the scripts: where the build goes and how it is configured.
# Sourced, not run.

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${STRIX_BUILD_DIR:-$root/build}"
# As many build and test jobs as the machine has cores, or fewer when
# STRIX_JOBS says so (a shared machine).
jobs="$(nproc 2>/dev/null || echo 2)"
if [ -n "${STRIX_JOBS:-}" ]; then
    if ! [[ "$STRIX_JOBS" =~ ^[1-9][0-9]*$ ]]; then
        echo "STRIX_JOBS must be a positive number of jobs, not '$STRIX_JOBS'." >&2
        exit 2
    fi
    jobs="$STRIX_JOBS"
fi

# ccache shares objects between this tree and fresh clones of it (CI).
export CCACHE_BASEDIR="$root"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
# The sanitizer build, the optimised test build, the shipped program and the
# benchmark build all stay cached.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-25G}"
export CCACHE_NOHASHDIR=1

# A warning in our own code fails the build when STRIX_WERROR is set (CI
# sets it); the compiler cache keeps the two kinds of build apart.
werror=OFF
if [ -n "${STRIX_WERROR:-}" ] && [ "${STRIX_WERROR}" != 0 ]; then
    werror=ON
fi

# configure <extra cmake args...>
configure() {
    cmake -S "$root" -B "$build_dir" -G Ninja -DSTRIX_WERROR="$werror" "$@" >/dev/null
}

# The optimised test build of scripts/test: the code generation of
# scripts/run's RelWithDebInfo; its debug information changes no instruction
# and only costs disk.
optimised_args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g0 -DNDEBUG"
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g0 -DNDEBUG" -DSTRIX_SANITIZE=OFF
    -DSTRIX_BUILD_TESTS=ON -DSTRIX_LIBRARY_PCH=OFF -DSTRIX_BUILD_BENCH=OFF
    -DSTRIX_SHARED_LIBS=ON)

# The shipped program of scripts/run: the project's libraries static, the
# optimised test build's code generation (so its objects come from the same
# compiler cache) and no per-library precompiled headers. Debug information
# only when STRIX_DEBUG_INFO says so: with it the build tree grows from some
# 1.5 GB to over 10 GB. The tests are configured, not built: scripts/test
# --program builds the process tests there and runs them against this program.
program_args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g0 -DNDEBUG"
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g0 -DNDEBUG" -DSTRIX_SANITIZE=OFF
    -DSTRIX_BUILD_TESTS=ON -DSTRIX_LIBRARY_PCH=OFF -DSTRIX_BUILD_BENCH=OFF
    -DSTRIX_SHARED_LIBS=OFF)
if [ -n "${STRIX_DEBUG_INFO:-}" ] && [ "${STRIX_DEBUG_INFO}" != 0 ]; then
    program_args[1]="-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g -DNDEBUG"
    program_args[2]="-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g -DNDEBUG"
fi
# The program with what it starts (the crash dialog, the passphrase prompt,
# the source scanners), and the report library's C interface, which installs
# with them; strix itself brings what it reads beside bin/.
program_targets=(strix crashdialog passprompt strix-scanners strix-yardstick)

build() {
    cmake --build "$build_dir" --parallel "$jobs" "$@"
}
