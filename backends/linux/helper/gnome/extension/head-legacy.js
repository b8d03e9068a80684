// GNOME Shell 42-44: an imports.* script whose init() gives the extension object.
const {St, Meta, Shell, Gio, GLib, Cogl} = imports.gi;
const Main = imports.ui.main;
const PanelMenu = imports.ui.panelMenu;
const PopupMenu = imports.ui.popupMenu;

