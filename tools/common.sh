# Sourced by run.sh and test.sh: installs what is missing and builds.
# TVQ_SANITIZE=1 builds into build-asan/ with AddressSanitizer and UBSan.
tvq_build_dir=build
tvq_cmake_flags=()
if [ "${TVQ_SANITIZE:-0}" = 1 ]; then
  tvq_build_dir=build-asan
  tvq_cmake_flags+=(-DTVQ_SANITIZE=ON)
fi

tvq_prepare() {
  tools/ensure-packages
  if [ ! -f "$tvq_build_dir/build.ninja" ]; then
    cmake -S . -B "$tvq_build_dir" -G Ninja "${tvq_cmake_flags[@]}"
  fi
  cmake --build "$tvq_build_dir"
}
