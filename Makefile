# The two commands: `make demo` and `make check`. Both install what is missing first.
# Quicker ones: `make tool` (the library and the command-line tool) and `make test` (the
# normal suite, for the edit-compile-test loop).
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Only what the command-line tool needs: no tests, benchmarks, Python or GTK.
LEAN := -DPINWORK_TESTS=OFF -DPINWORK_BENCH=OFF -DPINWORK_PYTHON=OFF

.PHONY: all deps build tool test demo docs deb check check-format check-normal check-asan check-tsan check-armhf check-arm64 check-pi check-pi3 check-pi4 check-pizero check-boards check-fuzz fuzz clean
# The suites share the machine's cores; one at a time.
.NOTPARALLEL:

all: build

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B build -DPINWORK_TESTS=ON -DPINWORK_PYTHON=ON -DPINWORK_DEMO=ON $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

# build/tools/pinwork/pinwork, e.g. `build/tools/pinwork/pinwork --sim pi4b readall`.
tool:
	@scripts/install-deps tool
	cmake -S . -B build $(LEAN) -DPINWORK_DEMO=OFF $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS) --target pinwork-cli

# The normal suite alone, without the benchmarks; `ctest --test-dir build -L LABEL` runs one area.
test:
	@scripts/install-deps test
	SUITE_BENCH=OFF scripts/run-suite build $(CMAKE_FLAGS)

demo:
	@scripts/install-deps demo
	cmake -S . -B build $(LEAN) -DPINWORK_DEMO=ON $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS) --target pinwork-demo
	PINWORK_SIM=pi2b build/demo/pinwork-demo

# The API reference of the public headers, in build/docs/html.
docs: build
	cmake --build build --target docs

# The Debian packages (library, development files, tools, demo, Python), in build/packages.
deb: build
	cd build && cpack -G DEB

check: deps check-format check-normal check-asan check-tsan check-armhf check-arm64 check-pi check-pi3 check-pi4 check-fuzz

# Every tracked C and C++ file laid out as .clang-format says.
check-format:
	scripts/check-format

check-normal:
	scripts/run-suite build

check-asan:
	scripts/run-suite build-asan -DPINWORK_SANITIZE=address

check-tsan:
	scripts/run-suite build-tsan -DPINWORK_SANITIZE=thread

# The unit suite built for the boards' processor, run under user-mode emulation. Left out
# there: the API reference and the install tests, which run host tools, cpack and a
# nested build, and the one death test, whose child re-executes the ARM test program
# directly.
ARMHF_EXCLUDE := ^(docs_reference|install_consumer|install_packages|CliStop\.SecondSignalEndsTheProcess)$$

check-armhf:
	SUITE_EXCLUDE='$(ARMHF_EXCLUDE)' scripts/run-suite build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armhf.cmake

# The same for the 64-bit boards, under qemu-aarch64.
check-arm64:
	SUITE_EXCLUDE='$(ARMHF_EXCLUDE)' scripts/run-suite build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm64.cmake

# The tests labelled `hardware` on emulated boards, each QEMU running Debian's own kernel
# for its processor, as root without a simulated board, from the cross build of its
# architecture: the Pi 2 B (armhf), Pi 3 B and Pi 4 B (arm64) in `make check`; the Pi
# Zero (armel, a cross build of its own) in `make check-boards`, which runs them all.
check-pi:
	scripts/pi/check-pi pi2b build-armhf

check-pi3:
	scripts/pi/check-pi pi3b build-arm64

check-pi4:
	scripts/pi/check-pi pi4b build-arm64

check-pizero: deps
	scripts/pi/check-pi pizero build-armel

check-boards: deps check-pi check-pi3 check-pi4 check-pizero

check-fuzz:
	scripts/run-fuzz 10

fuzz: deps
	scripts/run-fuzz 60

clean:
	rm -rf build build-asan build-tsan build-armhf build-arm64 build-armel build-fuzz
