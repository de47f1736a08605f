import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Veltrane

ApplicationWindow {
    id: window

    property alias scaffold: scaffold

    title: "Veltrane"
    width: 1280
    height: 860
    minimumWidth: 900
    minimumHeight: 600
    visible: true
    color: Theme.background
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSizeBody

    // The controls' colours come from the theme here, and only here.
    Material.theme: Material.Dark
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.background
    Material.foreground: "white"

    // Closing during a run asks first: stopping keeps the pages that had finished, and the
    // window closes once they are recorded.
    property bool _closeAfterRun: false

    onClosing: close => {
        if (!AppState.scrapingLoading.loading)
            return
        close.accepted = false
        if (!_closeAfterRun)
            runInProgress.ask("Close Veltrane",
                              "A run is in progress. Stop it and keep the finished pages?",
                              "Stop and close", () => {
                                  window._closeAfterRun = true
                                  AppState.scrapingLoading.stopRun()
                              })
    }

    // What another process changed meanwhile shows when the window comes back: a key set
    // from a terminal, the entries a terminal run wrote.
    onActiveChanged: {
        if (!active)
            return
        AppState.apiKey.recheck()
        if (scaffold.currentIndex === 1 && !AppState.scrapingLoading.loading)
            AppState.history.refresh()
    }

    Connections {
        target: AppState.scrapingLoading
        function onLoadingChanged() {
            if (window._closeAfterRun && !AppState.scrapingLoading.loading)
                window.close()
        }
    }

    MainScaffold {
        id: scaffold
        anchors.fill: parent
    }

    ConfirmDialog {
        id: runInProgress
    }
}
