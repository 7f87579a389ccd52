# Tests of wobblor-render (tools/render): run as a separate process against the VST 2,
# VST3 and LV2 builds of this tree, and compared with the processor run directly (which
# is why this links the plug-in's library; the tool itself never does).

if (TARGET wobblor_render)
    find_package (PkgConfig REQUIRED)
    pkg_check_modules (WOBBLOR_TEST_FLAC REQUIRED IMPORTED_TARGET flac)

    set (WOBBLOR_RENDER_TESTS ${CMAKE_CURRENT_LIST_DIR})

    add_executable (render_tests
        ${WOBBLOR_RENDER_TESTS}/RenderBitExactTest.cpp
        ${WOBBLOR_RENDER_TESTS}/RenderErrorsTest.cpp
        ${WOBBLOR_RENDER_TESTS}/RenderFormatsTest.cpp
        ${WOBBLOR_RENDER_TESTS}/RenderTriggerTest.cpp
        ${WOBBLOR_RENDER_TESTS}/ToolRunner.cpp
        ${CMAKE_CURRENT_LIST_DIR}/../support/TestMain.cpp)

    target_link_libraries (render_tests PRIVATE wobblor_product GTest::gtest PkgConfig::WOBBLOR_TEST_FLAC)
    target_include_directories (render_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/.. ${CMAKE_SOURCE_DIR}/tools/render)
    target_compile_definitions (render_tests PRIVATE
        WOBBLOR_RENDER_TOOL="$<TARGET_FILE:wobblor_render>"
        WOBBLOR_TEST_VST2="$<TARGET_FILE:Wobblor2_VST>"
        WOBBLOR_TEST_VST3="$<TARGET_FILE_DIR:Wobblor2_VST3>/../.."
        WOBBLOR_TEST_LV2="$<TARGET_FILE_DIR:Wobblor2_LV2>")
    add_dependencies (render_tests wobblor_render Wobblor2_VST Wobblor2_VST3 Wobblor2_LV2)

    gtest_discover_tests (render_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300 LABELS render)
endif ()
