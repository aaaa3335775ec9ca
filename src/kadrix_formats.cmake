# kadrix_formats: the layers without state or toolkit (base/, pixels/, formats/).
# Included by the program's build and by the fuzz build, so both compile the
# same list of files.
add_library(kadrix_formats STATIC)
target_include_directories(kadrix_formats PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kadrix_formats PRIVATE JPEG::JPEG PNG::PNG GIF::GIF PkgConfig::HEIF PkgConfig::WEBP
  PkgConfig::WEBPDEMUX ICU::uc ICU::i18n Threads::Threads)

foreach(layer base pixels formats)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/${layer} ${CMAKE_CURRENT_BINARY_DIR}/kadrix_formats/${layer})
endforeach()
