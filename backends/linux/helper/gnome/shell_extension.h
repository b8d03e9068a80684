#pragma once

#include <QString>

namespace qt::gnome {

// The program's GNOME Shell extension as the running shell knows it (org.gnome.Shell.Extensions).
enum class ExtensionStanding {
    Running,        // enabled and loaded (now, if it was off)
    NeedsNewLogin,  // installed after the shell started: enabled for the next login
    ExtensionsOff,  // the user has switched every extension off
    Broken,         // the shell knows it but could not load it (an error, another shell version)
    ShellNotAnswering,
};

// The extension's uuid for a GNOME Shell version ("43.9", "48.2"): the imports.* form before 45,
// the ES module form from 45 on.
QString ExtensionUuid(const QString& shellVersion);

// Finds out where the extension stands in the running shell and does what is needed: switches it
// on when the shell knows it but it is off; adds it to the extensions to enable at the next login
// when the shell does not know it yet.
ExtensionStanding PrepareExtension();

}  // namespace qt::gnome
