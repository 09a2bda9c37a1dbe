# questionnaire_program(<target> <icon> <description>)
#
# What makes an executable one of the two programs beyond its code:
# - its icon, drawn once as packaging/icons/<icon>.svg: PNGs made from it at build time with
#   rsvg-convert go into a Qt resource (":/icons/<icon>-<size>.png", the window icon);
# - on Windows an .ico made with icotool and a version resource whose file description is
#   <description>, and, with a static Qt, the Windows platform plugin linked in
#   (questionnaire_window_executable);
# - on Linux its install rules: the program, the icon in every size and the desktop entry
#   packaging/linux/questionnaire-<icon>.desktop.
set(QUESTIONNAIRE_ICON_SIZES 16 24 32 48 64 128 256)

# The Windows style plugin linked into the programs with a static Qt (named so up to Qt 6.7;
# Qt 6.8 has QModernWindowsStylePlugin). scripts/exe-contributors reads it from the cache.
set(QUESTIONNAIRE_WINDOWS_STYLE_PLUGIN QWindowsVistaStylePlugin CACHE STRING
    "Qt's Windows style plugin, linked into the programs with a static Qt")

# questionnaire_window_executable(<target>): an executable that starts as the programs do: on
# Windows no console opens beside it and, with a static Qt, the Windows platform plugin and the
# native style are inside. The programs and their start-up probes share it.
function(questionnaire_window_executable target)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  if(WIN32 AND QUESTIONNAIRE_STATIC_QT)
    qt_import_plugins(${target}
      INCLUDE_BY_TYPE platforms Qt6::QWindowsIntegrationPlugin
      INCLUDE_BY_TYPE styles Qt6::${QUESTIONNAIRE_WINDOWS_STYLE_PLUGIN})
  endif()
endfunction()

function(questionnaire_program target icon description)
  questionnaire_window_executable(${target})
  find_program(RSVG_CONVERT rsvg-convert REQUIRED)
  set(svg ${PROJECT_SOURCE_DIR}/packaging/icons/${icon}.svg)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/icons)
  set(pngs)
  foreach(size IN LISTS QUESTIONNAIRE_ICON_SIZES)
    set(png ${out}/${icon}-${size}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
      COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${svg}
      DEPENDS ${svg} VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  qt_add_resources(${target} "${target}_icons" PREFIX /icons BASE ${out} FILES ${pngs})

  if(WIN32)
    find_program(ICOTOOL icotool REQUIRED)
    set(ico ${out}/${icon}.ico)
    # Lists and title bars take 16 to 48 pixels; 256 goes in as PNG for the large views.
    add_custom_command(OUTPUT ${ico}
      COMMAND ${ICOTOOL} --create --output=${ico} ${out}/${icon}-16.png ${out}/${icon}-24.png
              ${out}/${icon}-32.png ${out}/${icon}-48.png --raw=${out}/${icon}-256.png
      DEPENDS ${pngs} VERBATIM)
    set(QUESTIONNAIRE_RC_ICON ${ico})
    set(QUESTIONNAIRE_RC_NAME ${target})
    set(QUESTIONNAIRE_RC_DESCRIPTION ${description})
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${rc} @ONLY)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${ico})
    target_sources(${target} PRIVATE ${rc})
  else()
    include(GNUInstallDirs)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    foreach(size IN LISTS QUESTIONNAIRE_ICON_SIZES)
      install(FILES ${out}/${icon}-${size}.png
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
              RENAME questionnaire-${icon}.png)
    endforeach()
    install(FILES ${svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            RENAME questionnaire-${icon}.svg)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/questionnaire-${icon}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  endif()
endfunction()
