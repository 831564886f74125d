# PDF output without widgets: the settings file, our spooler with the PDF queue, the
# Ghostscript locator and argument file, and the HTML-to-PDF step. QtCore only.
add_library(olm_pdf STATIC
    ${CMAKE_CURRENT_LIST_DIR}/CGhostscriptLocator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CHtmlToPdfStep.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CIniFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CIniKey.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CIniSection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPdfConverterArgs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPdfOutput.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPdfPrinterSetup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPdfSpooler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPdfWorkFolderScope.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PdfLogging.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PdfPaths.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UserMessage.cpp
)
olm_target_defaults(olm_pdf)
target_include_directories(olm_pdf PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(olm_pdf PUBLIC olm_platform_targets Qt6::Core PRIVATE olm_platform_os)

# The Ghostscript notice and the message boxes of the PDF parts.
if(OLM_BUILD_APP)
    add_library(olm_pdf_widgets STATIC
        ${CMAKE_CURRENT_LIST_DIR}/widgets/CGhostscriptInfoDlg.cpp
        ${CMAKE_CURRENT_LIST_DIR}/widgets/PdfMessageBoxes.cpp
    )
    olm_target_defaults(olm_pdf_widgets)
    set_target_properties(olm_pdf_widgets PROPERTIES AUTOMOC ON)
    target_include_directories(olm_pdf_widgets PUBLIC ${CMAKE_CURRENT_LIST_DIR}/widgets)
    target_link_libraries(olm_pdf_widgets PUBLIC olm_pdf olm_app_controls olm_platform_widgets Qt6::Widgets)
endif()
