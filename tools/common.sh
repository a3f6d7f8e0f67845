# Sourced by run.sh and test.sh: installs what is missing and builds.
# TVQ_SANITIZE=1 builds into build-asan/ with AddressSanitizer and UBSan;
# TVQ_CLANG=1 builds with clang, into build-clang/ (build-asan-clang/).
tvq_build_dir=build
tvq_cmake_flags=()
tvq_compilers=()
tvq_packages=()
if [ "${TVQ_SANITIZE:-0}" = 1 ]; then
  tvq_build_dir=build-asan
  tvq_cmake_flags+=(-DTVQ_SANITIZE=ON)
fi
if [ "${TVQ_CLANG:-0}" = 1 ]; then
  tvq_build_dir+=-clang
  tvq_compilers=(CC=clang CXX=clang++)
  tvq_packages+=(clang)
fi

tvq_prepare() {
  tools/ensure-packages "${tvq_packages[@]}"
  if [ ! -f "$tvq_build_dir/build.ninja" ]; then
    env "${tvq_compilers[@]}" cmake -S . -B "$tvq_build_dir" -G Ninja "${tvq_cmake_flags[@]}"
  fi
  cmake --build "$tvq_build_dir"
}
