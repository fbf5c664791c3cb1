# The ZIPs of a Windows build, made by `cpack` in the build tree:
#
#   kestrelon-<version>-win64.zip (or -win32): kestrelon.exe,
#     kestrelon-passwd.exe, README.md, PRTG-GUIDE.md (the probe
#     administrator's guide) and the example profiles and listings in
#     examples/ExeXml/. This is what goes onto a PRTG probe, beside SAP's own
#     RFC library.
#   kestrelon-<version>-win64-simulation.zip: the stand-ins librfc32.dll
#     (SAP's classic RFC library) and sapnwrfc.dll (its NetWeaver RFC
#     library) with the example landscape rfcsim.landscape and their README
#     as README-rfcsim.md, for trying the program without SAP. Kept apart so
#     that nobody deploys a stand-in by mistake.
#
# A build with the development key (cmake/PasswordKey.cmake) has
# "-development-key" after the architecture in both names
# (kestrelon-4.3-win64-development-key.zip,
# kestrelon-4.3-win64-development-key-simulation.zip), so that nobody deploys
# it without knowing.

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(kestrelon_windows_arch win64)
else()
  set(kestrelon_windows_arch win32)
endif()

set(kestrelon_example_exexml
    "${PROJECT_SOURCE_DIR}/examples/drive/C/Program Files/PRTG Network Monitor/Custom Sensors/ExeXml")

install(TARGETS kestrelon kestrelon-passwd RUNTIME DESTINATION . COMPONENT sensor)
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/PRTG-GUIDE.md" DESTINATION .
        COMPONENT sensor)
install(DIRECTORY "${kestrelon_example_exexml}/" DESTINATION examples/ExeXml
        COMPONENT sensor FILES_MATCHING PATTERN "*.P00" PATTERN "SAP Quadrant.Gbl"
        PATTERN "Quadrant.Prf")

# The DLLs only; their import libraries are of no use to anyone.
install(TARGETS rfccm sapnwrfc RUNTIME DESTINATION . COMPONENT simulation
        ARCHIVE DESTINATION lib COMPONENT import-library EXCLUDE_FROM_ALL)
install(FILES "${PROJECT_SOURCE_DIR}/examples/drive/C/probe/rfcsim.landscape"
        DESTINATION . COMPONENT simulation)
install(FILES "${PROJECT_SOURCE_DIR}/rfcsim/README.md" DESTINATION .
        RENAME README-rfcsim.md COMPONENT simulation)

set(CPACK_PACKAGE_NAME kestrelon)
set(CPACK_PACKAGE_VENDOR Kestrelon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "PRTG EXE/Script Advanced sensor measuring SAP DB4 databases")
set(CPACK_GENERATOR ZIP)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL sensor simulation)
set(CPACK_STRIP_FILES ON)
set(kestrelon_key_kind "")
if(KESTRELON_DEVELOPMENT_KEY_BUILD)
  set(kestrelon_key_kind "-development-key")
endif()
set(CPACK_PACKAGE_FILE_NAME
    "kestrelon-${PROJECT_VERSION}-${kestrelon_windows_arch}${kestrelon_key_kind}")
set(CPACK_ARCHIVE_SENSOR_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}")
set(CPACK_ARCHIVE_SIMULATION_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-simulation")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")
include(CPack)
