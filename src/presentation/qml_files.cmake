# The window's QML files, relative to src/presentation, listed one by one.
set(VELTRANE_QML_FILES
    pages/Main.qml
)
