# Front door of the project. `make demo` builds hartdd and the component and runs the tour,
# `make test` builds everything and runs the tests; each installs the Debian 12 packages it
# needs (with sudo when not run as root) and no others.

BUILD       ?= build
ASAN_BUILD  ?= build-asan
CLANG_BUILD ?= build-clang
JOBS        ?= $(shell nproc)
PREFIX      ?= /usr/local
# Run apt-get as root: directly when we are root, else through sudo.
SUDO        := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# What each kind of target needs from Debian 12.
# hartdd and the component: compiler, build tools and the libraries hartdd links.
BUILD_PACKAGES   := cmake make g++ ninja-build pkg-config nlohmann-json3-dev libcli11-dev \
                    libpng-dev libcpp-httplib-dev
# The tests: GoogleTest, the capture tool the wire test compares with, the page's tests in
# headless Chromium through its driver, from Debian's Python, and man for the installed page.
TEST_PACKAGES    := libgtest-dev libgmock-dev googletest tshark chromium chromium-driver \
                    python3-selenium man-db
BENCH_PACKAGES   := libbenchmark-dev valgrind
# clang 14 with libFuzzer and the sanitizer runtimes: the fuzz targets and the clang build.
CLANG_PACKAGES   := clang libclang-rt-14-dev
FORMAT_PACKAGES  := clang-format git
DOCS_PACKAGES    := doxygen
# cpack's Debian package: dpkg-shlibdeps (dpkg-dev) and file; man to check the page; debootstrap
# for the clean Debian 12 its install is tried on.
PACKAGE_PACKAGES := dpkg-dev file man-db debootstrap
ALL_PACKAGES     := $(BUILD_PACKAGES) $(TEST_PACKAGES) $(BENCH_PACKAGES) $(CLANG_PACKAGES) \
                    $(FORMAT_PACKAGES) $(DOCS_PACKAGES) $(PACKAGE_PACKAGES)

# Installs those of the given packages that are missing.
define install-missing
	@missing=""; for p in $(1); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  echo 'wireshark-common wireshark-common/install-setuid boolean false' | \
	    $(SUDO) debconf-set-selections; \
	  $(SUDO) apt-get update -qq && \
	    $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi
endef

# The project's own builds treat warnings as errors. Their RelWithDebInfo builds carry line
# tables only (-g1): backtraces still name functions, files and lines, and a fresh build takes
# about a third less time than with full debug information; the Debug build of
# `make sanitize` keeps it all for a debugger.
CONFIGURE := cmake -G Ninja -DKTR_WERROR=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"

.PHONY: all deps deps-build deps-test deps-bench deps-fuzz deps-clang deps-format deps-docs deps-package \
        build test sanitize clang demo bench fuzz docs package format format-check clean

all: build

# Every package any target here needs (CI installs them all at once).
deps:
	$(call install-missing,$(ALL_PACKAGES))
deps-build:
	$(call install-missing,$(BUILD_PACKAGES))
deps-test:
	$(call install-missing,$(BUILD_PACKAGES) $(TEST_PACKAGES))
deps-bench:
	$(call install-missing,$(BUILD_PACKAGES) $(BENCH_PACKAGES))
deps-fuzz:
	$(call install-missing,$(BUILD_PACKAGES) $(CLANG_PACKAGES))
deps-clang:
	$(call install-missing,$(BUILD_PACKAGES) $(TEST_PACKAGES) $(BENCH_PACKAGES) $(CLANG_PACKAGES))
deps-format:
	$(call install-missing,$(FORMAT_PACKAGES))
deps-docs:
	$(call install-missing,$(DOCS_PACKAGES))
deps-package:
	$(call install-missing,$(BUILD_PACKAGES) $(PACKAGE_PACKAGES))

# The configure step runs every time (it is quick): the packages found may have changed.
configure-build = $(CONFIGURE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# Only hartdd and the component, and what they link.
demo: deps-build
	$(configure-build)
	cmake --build $(BUILD) -j $(JOBS) --target hartdd QZVQMV_H11ca0102
	./scripts/demo.sh $(BUILD)

build: deps-test
	$(configure-build) -DKTR_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize: deps-test
	$(CONFIGURE) -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKTR_SANITIZE=ON -DKTR_BENCH=OFF \
	  -DKTR_TESTS=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# The whole tree (tests and benchmarks too) built with clang 14, warnings as errors; its tests
# run with `cd $(CLANG_BUILD) && ctest`.
clang: deps-clang
	CC=clang CXX=clang++ $(CONFIGURE) -S . -B $(CLANG_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKTR_TESTS=ON -DKTR_BENCH=ON
	cmake --build $(CLANG_BUILD) -j $(JOBS)

bench: deps-bench
	$(CONFIGURE) -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKTR_BENCH=ON -DKTR_TESTS=OFF
	cmake --build build-bench -j $(JOBS) --target ktr_bench ktr_perf ktr_memory
	./scripts/bench.sh build-bench

fuzz: deps-fuzz
	./scripts/fuzz.sh

# The host SDK's API reference (Doxygen, from the header comments) in $(BUILD)/docs/html.
VERSION := $(shell sed -n 's/^project(hartdd .*VERSION \([0-9.]*\)).*/\1/p' CMakeLists.txt)
docs: deps-docs
	mkdir -p $(BUILD)/docs
	HARTDD_VERSION=$(VERSION) HARTDD_DOCS_OUT=$(BUILD)/docs doxygen docs/Doxyfile
	@echo "API reference: $(BUILD)/docs/html/index.html"

# The Debian package hartdd_VERSION-1_ARCH.deb in $(BUILD), its dependencies from dpkg-shlibdeps.
package: deps-package
	$(configure-build)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && cpack -G DEB

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: deps-format
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(CLANG_BUILD) build-bench build-fuzz
