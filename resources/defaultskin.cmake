# ":/FILE_SKIN", the default skin: drawn at build time by tools/defaultskin_gen.cpp (which links the core, so
# the resource lives in its own object library that the programs and tests link, not in the core).
set(default_skin_dir ${CMAKE_CURRENT_BINARY_DIR}/default_skin)
set(default_skin ${default_skin_dir}/FILE_SKIN)
file(MAKE_DIRECTORY ${default_skin_dir})
add_custom_command(
  OUTPUT ${default_skin}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:vorn_defaultskin_gen> ${default_skin}
  DEPENDS vorn_defaultskin_gen
  COMMENT "Drawing the default skin")
add_custom_target(vorn_default_skin_file DEPENDS ${default_skin})

add_library(vorndefaultskin OBJECT)
set_target_properties(vorndefaultskin PROPERTIES AUTOMOC OFF)
target_link_libraries(vorndefaultskin PRIVATE Qt6::Core)
set_source_files_properties(${default_skin} PROPERTIES GENERATED TRUE)
qt_add_resources(vorndefaultskin default_skin PREFIX "/" BASE ${default_skin_dir} FILES ${default_skin})
add_dependencies(vorndefaultskin vorn_default_skin_file)
