# End-to-end tests of the built VST 2 library through the project's own host.
# Needs the targets wobblor_vsthost (tests/host) and Wobblor2_VST, and GTest.

include(GoogleTest)

add_executable(vst2_e2e_test ${CMAKE_CURRENT_LIST_DIR}/Vst2EndToEndTest.cpp ${CMAKE_CURRENT_LIST_DIR}/Vst2BehaviourTest.cpp)
target_link_libraries(vst2_e2e_test PRIVATE wobblor_vsthost GTest::gtest_main)
target_compile_definitions(vst2_e2e_test PRIVATE WOBBLOR_VST2_PATH="$<TARGET_FILE:Wobblor2_VST>")
add_dependencies(vst2_e2e_test Wobblor2_VST)

gtest_discover_tests(vst2_e2e_test DISCOVERY_TIMEOUT 60 PROPERTIES LABELS end-to-end)
