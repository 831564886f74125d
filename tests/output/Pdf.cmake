# The PDF chain: settings file, spooler, Ghostscript locator and argument file without widgets
# or a browser; the real chain (HTML printer, converter, Ghostscript, pdftotext) apart.
olm_add_gtest(NAME output_pdf_tests LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PdfTestMain.cpp
            ${CMAKE_CURRENT_LIST_DIR}/PdfTestSupport.cpp
            ${CMAKE_CURRENT_LIST_DIR}/CIniFileTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/CPdfPrinterSetupTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/CPdfConverterArgsTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/CHtmlToPdfStepTest.cpp
    LIBS olm_pdf olm_platform_os olm_test_wait)

if(OLM_BUILD_APP)
    # Renders in the browser engine (in a child process), so it stays out of the sanitizer run.
    olm_add_gtest(NAME output_pdf_chain_tests LABEL gui
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/PdfTestMain.cpp
                ${CMAKE_CURRENT_LIST_DIR}/PdfTestSupport.cpp
                ${CMAKE_CURRENT_LIST_DIR}/PdfChainTest.cpp
        LIBS olm_pdf olm_test_wait Qt6::Gui)
    add_dependencies(output_pdf_chain_tests PrintHtml pspdf)
    target_compile_definitions(output_pdf_chain_tests PRIVATE OLM_PROGRAM_DIR="${OLM_PROGRAM_DIR}")
    # Message pages made by the writer's own page maker.
    if(TARGET olm_writer)
        target_link_libraries(output_pdf_chain_tests PRIVATE olm_writer)
        target_compile_definitions(output_pdf_chain_tests PRIVATE OLM_WITH_WRITER)
    endif()

    olm_add_gtest(NAME output_pdf_widget_tests LABEL gui
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/CGhostscriptInfoDlgTest.cpp
        LIBS olm_pdf_widgets olm_test_support
        ENV QT_QPA_PLATFORM=offscreen)
endif()
