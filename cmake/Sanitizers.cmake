# Sanitizer builds apply to every target of the tree, so the library and the
# tests are instrumented alike.
if(PINWORK_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # With this instrumentation GCC's may-be-uninitialised analysis reports reads inside the
  # standard library's regex that the plain build, which keeps the warning, does not.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
elseif(PINWORK_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(PINWORK_SANITIZE STREQUAL "fuzzer")
  # Coverage for libFuzzer everywhere; the fuzz targets add the fuzzer's own main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(NOT PINWORK_SANITIZE STREQUAL "")
  message(FATAL_ERROR "PINWORK_SANITIZE must be empty, 'address', 'thread' or 'fuzzer'")
endif()
