# `cmake --build build --target package` builds a Debian package of the installed files.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltrane)
set(CPACK_PACKAGE_VENDOR "Veltrane developers")
set(CPACK_PACKAGE_CONTACT "Veltrane developers <veltrane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Turn web pages into structured data with Google's Gemini model")
set(CPACK_PACKAGE_DESCRIPTION
    "Veltrane extracts structured data from web pages: it fetches each page, plainly or rendered \
in a headless Chromium, and asks Gemini for one JSON object per page that follows your field \
schema. A desktop window and the veltrane command share the history, saved schemas and \
templates; the API key is kept in the system keyring.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY veltrane)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the binary links come from dpkg-shlibdeps; what Qt loads at run time
# (QML modules, the platform and SVG plugins) and the fonts are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qt-labs-folderlistmodel, qml6-module-qtquick, qml6-module-qtquick-controls, \
qml6-module-qtquick-layouts, qml6-module-qtquick-templates, qml6-module-qtquick-window, \
qml6-module-qtqml-workerscript, qt6-qpa-plugins, libqt6svg6, libqt6sql6-sqlite, \
fonts-inter, fonts-material-design-icons-iconfont")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "chromium, qt6-wayland")
# Any Secret Service provider keeps the key; GNOME Keyring is the common one.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring")

include(CPack)
