# Shared by the scripts: where the build goes and how it is configured.
# Sourced, not run.

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${STRIX_BUILD_DIR:-$root/build}"
jobs="$(nproc 2>/dev/null || echo 2)"

# ccache shares objects between this tree and fresh clones of it (CI).
export CCACHE_BASEDIR="$root"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
export CCACHE_NOHASHDIR=1

# configure <extra cmake args...>
configure() {
    cmake -S "$root" -B "$build_dir" -G Ninja "$@" >/dev/null
}

build() {
    cmake --build "$build_dir" --parallel "$jobs" "$@"
}
