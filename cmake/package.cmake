# The Debian package: `cpack -G DEB` in a Release build makes kadrix_<version>_<arch>.deb
# from whatever the install rules put under /usr, stripped, with its dependencies
# found by dpkg-shlibdeps. scripts/package.sh does the whole build.
set(CPACK_PACKAGE_NAME kadrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kadrix developers")
set(CPACK_PACKAGE_CONTACT "Kadrix developers <maintainers@kadrix.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "crop photos to one exact small pixel size")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories 0755 whatever the umask of the one who packages.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_HOMEPAGE_URL "${KADRIX_HOME_PAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (the file dialog's buttons) in the user's language; the program runs without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
# The long description under the summary line; CPack indents it for the control file.
set(CPACK_PACKAGE_DESCRIPTION "Kadrix turns photographs into pictures of one exact, small pixel size, such
as the screen of a phone (240 x 320 and the like). You open a picture, pick
the target size, zoom, and drag a frame of the target size's shape over the
part to keep; saving reduces that part smoothly to exactly the target size
and writes a plain JPEG file without EXIF data, with a preview of the result
and its size in kilobytes.

It reads JPEG, PNG, GIF, BMP, HEIC/HEIF, AVIF and WebP files, turns phone
photos upright by their orientation tag and converts embedded colour
profiles to sRGB. The command-line tool kadrix-batch crops whole folders to
several sizes at once without a display.")

# Debian's documentation files and stripping, done on the staged tree before it is packed.
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian-stage.cmake.in ${PROJECT_BINARY_DIR}/debian-stage.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/debian-stage.cmake)

include(CPack)
