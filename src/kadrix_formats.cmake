# kadrix_formats: the layers without state or toolkit (base/, pixels/, formats/).
# Included by the program's build and by the fuzz build, so both compile the
# same list of files.
# Little CMS for embedded colour profiles and libexif for the orientation tag;
# found here, so that the fuzz build finds them too.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET GLOBAL lcms2)
pkg_check_modules(LIBEXIF REQUIRED IMPORTED_TARGET GLOBAL libexif)

add_library(kadrix_formats STATIC)
target_include_directories(kadrix_formats PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kadrix_formats PRIVATE JPEG::JPEG PNG::PNG GIF::GIF PkgConfig::HEIF PkgConfig::WEBP
  PkgConfig::WEBPDEMUX ICU::uc ICU::i18n Threads::Threads)

foreach(layer base pixels formats)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/${layer} ${CMAKE_CURRENT_BINARY_DIR}/kadrix_formats/${layer})
endforeach()
target_link_libraries(kadrix_formats PRIVATE PkgConfig::LCMS2 PkgConfig::LIBEXIF)
