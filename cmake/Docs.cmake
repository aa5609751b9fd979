# `make docs`: the API reference of the public headers. Doxygen fails on any warning;
# the suite also checks that every public operation carries its description.
find_package(Doxygen)
if(DOXYGEN_FOUND)
  configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${PROJECT_BINARY_DIR}/Doxyfile @ONLY)
  add_custom_target(docs
    COMMAND Doxygen::doxygen ${PROJECT_BINARY_DIR}/Doxyfile
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "API reference in ${PROJECT_BINARY_DIR}/docs/html")
endif()

if(PINWORK_TESTS)
  add_test(NAME docs_descriptions
    COMMAND ${CMAKE_COMMAND} -DHEADERS=${PROJECT_SOURCE_DIR}/include/pinwork
            -P ${PROJECT_SOURCE_DIR}/docs/check-descriptions.cmake)
  set_tests_properties(docs_descriptions PROPERTIES LABELS docs)
  if(DOXYGEN_FOUND)
    add_test(NAME docs_reference COMMAND Doxygen::doxygen ${PROJECT_BINARY_DIR}/Doxyfile
             WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_tests_properties(docs_reference PROPERTIES LABELS docs)
  endif()
endif()
