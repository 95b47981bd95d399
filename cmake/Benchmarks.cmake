# SPDX-License-Identifier: GPL-3.0-or-later
# Google Benchmark programs in bench/, one executable for all. Not run by the tests: run
# build/GlowstackBench by hand (with --benchmark_filter to pick some).
find_package(benchmark REQUIRED)

file(GLOB_RECURSE glowstack_bench_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/bench/*.cpp")

if(glowstack_bench_sources)
    add_executable(GlowstackBench ${glowstack_bench_sources})
    glowstack_set_warnings(${glowstack_bench_sources})
    target_link_libraries(GlowstackBench PRIVATE Glowstack benchmark::benchmark)
endif()
