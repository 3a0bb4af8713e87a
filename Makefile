# Tallowmere: cross-built Win32 program, tested under Wine.
#   make        build x64 and x86 (build/x64, build/x86)
#   make test   build both and run every test under Wine
#   make demo   run the program on the demo data
#   make dist   release zips and SHA256SUMS in build/dist
ARCHES := x64 x86
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

toolchain_x64 := cmake/toolchain-x86_64-w64-mingw32.cmake
toolchain_x86 := cmake/toolchain-i686-w64-mingw32.cmake

.PHONY: all build deps test demo dist clean $(addprefix build-,$(ARCHES)) $(addprefix test-,$(ARCHES))

all: build
build: $(addprefix build-,$(ARCHES))

deps:
	@tools/install-deps

define arch_rules
build/$(1)/CMakeCache.txt:
	cmake -S . -B build/$(1) -DCMAKE_TOOLCHAIN_FILE=$(toolchain_$(1)) -DCMAKE_BUILD_TYPE=Release >/dev/null

build-$(1): deps build/$(1)/CMakeCache.txt
	cmake --build build/$(1) -j $(JOBS)

test-$(1): build-$(1)
	tools/test-arch $(1)
endef
$(foreach a,$(ARCHES),$(eval $(call arch_rules,$(a))))

# Most tests take turns on their architecture's desktop, so the two
# architectures run side by side, each on its own display; x86's output
# follows x64's.
test: build
	@status=0; tools/test-arch x86 > build/test-x86.log 2>&1 & x86=$$!; \
	tools/test-arch x64 || status=1; wait $$x86 || status=1; cat build/test-x86.log; \
	tools/wine-run --stop-all; exit $$status

demo: deps build-x64
	tools/demo

# Only the program and its console companion, not the tests, go into the zips.
dist: deps $(foreach a,$(ARCHES),build/$(a)/CMakeCache.txt)
	@for a in $(ARCHES); do cmake --build build/$$a --target tallowmere tallowmere_com -j $(JOBS) || exit 1; done
	tools/make-dist

clean:
	-tools/wine-run --stop-all
	rm -rf build
