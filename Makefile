# The two commands: `make demo` and `make check`. Both install what is missing first.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build demo check check-normal check-asan check-tsan clean
# The suites share the machine's cores; one at a time.
.NOTPARALLEL:

all: build

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B build $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

demo: build
	PINWORK_SIM=pi2b build/examples/pinwork-board-info

check: deps check-normal check-asan check-tsan

check-normal:
	scripts/run-suite build

check-asan:
	scripts/run-suite build-asan -DPINWORK_SANITIZE=address

check-tsan:
	scripts/run-suite build-tsan -DPINWORK_SANITIZE=thread

clean:
	rm -rf build build-asan build-tsan
