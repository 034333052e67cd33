# For those who type "make", and for testing frameworks (OpenBench) that
# build an engine with "make -j EXE=<path> [CXX=<compiler>]". CMake does the
# work, so the engines get exactly the flags of CMakeLists.txt (-O3, link-time
# optimisation, static linking); the tests are not built.
#
#   make                          both engines, in build-make/
#   make -j EXE=path [CXX=c++]    engine-x64 alone, copied to path
#   make clean                    removes the build directories of this file
#
# A compiler given with CXX=... builds in a directory of its own
# (build-make-clang++ and so on), so that no CMake cache is shared between
# compilers.

ifeq ($(origin CXX),default)
  COMPILER :=
  BUILD ?= build-make
else
  COMPILER := $(CXX)
  BUILD ?= build-make-$(notdir $(firstword $(CXX)))
endif

CMAKE ?= cmake
CONFIGURE := $(CMAKE) -S . -B $(BUILD) -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DBRENVAR_TESTS=OFF \
  $(if $(COMPILER),-DCMAKE_CXX_COMPILER="$(COMPILER)")

.PHONY: all clean

ifdef EXE
# One optimised engine-x64 at EXE (a path relative to this directory, or absolute).
all:
	$(CONFIGURE)
	+$(MAKE) -C $(BUILD) engine-x64
	mkdir -p "$(dir $(EXE))"
	cp -f $(BUILD)/engine-x64 "$(EXE)"
else
# Both engines, in the build directory.
all:
	$(CONFIGURE)
	+$(MAKE) -C $(BUILD) engine-x64 engine-x86
	@echo "built $(BUILD)/engine-x64 and $(BUILD)/engine-x86"
endif

clean:
	rm -rf build-make build-make-*
