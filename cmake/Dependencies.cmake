# Every third-party dependency is a Debian package (see tools/setup.sh).
# Imported targets are GLOBAL so any folder can link them.
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED GLOBAL)
find_package(fmt REQUIRED GLOBAL)
find_package(glm REQUIRED GLOBAL)
find_package(CLI11 REQUIRED GLOBAL)
if(RW_TESTS)
  find_package(GTest REQUIRED GLOBAL)
endif()
if(RW_BENCH)
  find_package(benchmark REQUIRED GLOBAL)
endif()
