// Runs inside GNOME Shell as the program's helper: it reports what the shell knows to the program's
// own D-Bus service (the pointer, whether it is shown, the monitors, the presses of the keys the
// program asks for) and shows the marker the program paints. Every rule (when to poll, flash, where
// the marker goes, which keys) stays in the program. Nothing is made before enable(); disable()
// undoes everything. This file is the body of both forms of the extension (see the head and tail
// files beside it); it names St, Meta, Shell, Gio, GLib, Cogl, Main, PanelMenu and PopupMenu,
// which each head brings in.

const SERVICE = 'org.example.quillmark';
const HELPER_PATH = '/Helper';
const HELPER_INTERFACE = 'org.example.quillmark.Helper';
const MARKER_PATH = '/Helper/Marker';
const MARKER_INTERFACE = 'org.example.quillmark.Marker';
const MENU_PATH = '/Helper/Menu';
const MENU_INTERFACE = 'org.example.quillmark.Menu';
// The version of the interface this helper speaks (the build puts the program's in); the program
// answers with its own, and where the two differ this helper reports nothing and takes nothing.
const HELPER_VERSION = @HELPER_VERSION@;
const HELPER_NAME = 'gnome-shell';

// Motion is reported at once, then at most once per REPORT_GAP_MS while the pointer keeps moving
// (the program polls every 100 ms), with the last place once it stops; at rest nothing is sent.
const REPORT_GAP_MS = 100;

function cursorTracker() {
    if (global.backend && global.backend.get_cursor_tracker)
        return global.backend.get_cursor_tracker();
    return Meta.CursorTracker.get_for_display(global.display);
}

// St.ImageContent takes Cogl's context first from GNOME 46 on.
function setImage(content, bytes, width, height) {
    const format = Cogl.PixelFormat.RGBA_8888_PRE;
    try {
        content.set_bytes(bytes, format, width, height, width * 4);
    } catch (e) {
        const context = global.stage.context.get_backend().get_cogl_context();
        content.set_bytes(context, bytes, format, width, height, width * 4);
    }
}

// What the program draws, shown above every window, full-screen ones included, on the place it
// gives; never takes a click.
class MarkerView {
    constructor() {
        this._actor = null;
        this._unredirectOff = false;
    }

    show(x, y, width, height, scale, pixels) {
        if (width <= 0 || height <= 0 || scale <= 0 || pixels.get_size() !== width * height * scale * scale * 4)
            return;
        if (!this._actor) {
            this._actor = new St.Widget({reactive: false, can_focus: false, track_hover: false});
            Main.layoutManager.addTopChrome(this._actor, {affectsInputRegion: false});
        }
        const content = St.ImageContent.new_with_preferred_size(width * scale, height * scale);
        setImage(content, pixels, width * scale, height * scale);
        this._actor.set_content(content);
        this._actor.set_size(width, height);
        this.place(x, y);
        this._actor.show();
        this._keepComposited(true);
    }

    place(x, y) {
        if (this._actor)
            this._actor.set_position(x, y);
    }

    hide() {
        if (this._actor)
            this._actor.hide();
        this._keepComposited(false);
    }

    destroy() {
        this._keepComposited(false);
        if (this._actor) {
            Main.layoutManager.removeChrome(this._actor);
            this._actor.destroy();
            this._actor = null;
        }
    }

    // While it shows, a full-screen window may not bypass the compositor (it would cover it).
    _keepComposited(on) {
        if (on === this._unredirectOff || !global.compositor || !global.compositor.disable_unredirect)
            return;
        if (on)
            global.compositor.disable_unredirect();
        else
            global.compositor.enable_unredirect();
        this._unredirectOff = on;
    }
}

// The keys the program asks for, taken from every other program while it runs.
class KeyGrabs {
    constructor(pressed) {
        this._pressed = pressed;
        this._actions = new Map();
        this._signal = global.display.connect('accelerator-activated', (display, action) => {
            const key = this._actions.get(action);
            if (key)
                this._pressed(key);
        });
    }

    take(names) {
        this.release();
        for (const key of names) {
            const action = global.display.grab_accelerator(key, Meta.KeyBindingFlags.NONE);
            if (action === Meta.KeyBindingAction.NONE)
                continue;
            Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action), Shell.ActionMode.ALL);
            this._actions.set(action, key);
        }
    }

    release() {
        for (const action of this._actions.keys()) {
            global.display.ungrab_accelerator(action);
            Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action), Shell.ActionMode.NONE);
        }
        this._actions.clear();
    }

    destroy() {
        this.release();
        global.display.disconnect(this._signal);
    }
}

// The program's icon in the top bar with the program's menu, where no tray shows it. The items are
// asked for each time the menu opens; a choice is the program's to carry out.
class TopBarDoor {
    constructor(call) {
        this._call = call;
        this._button = null;
    }

    show(shown) {
        if (shown && !this._button) {
            this._button = new PanelMenu.Button(0.0, 'Quillmark', false);
            this._button.add_child(new St.Icon({icon_name: 'quillmark', style_class: 'system-status-icon'}));
            this._button.menu.connect('open-state-changed', (menu, open) => {
                if (open)
                    this._fill();
            });
            this._fill();
            Main.panel.addToStatusArea('quillmark', this._button);
        } else if (!shown && this._button) {
            this.destroy();
        }
    }

    destroy() {
        if (this._button)
            this._button.destroy();
        this._button = null;
    }

    _fill() {
        this._call('Items', null, reply => {
            if (!this._button)
                return;
            const [items] = reply.deepUnpack();
            const menu = this._button.menu;
            menu.removeAll();
            items.forEach((item, index) => {
                if (item === '') {
                    menu.addMenuItem(new PopupMenu.PopupSeparatorMenuItem());
                    return;
                }
                const entry = new PopupMenu.PopupMenuItem(item.substring(1));
                entry.setOrnament(item[0] === 'T' ? PopupMenu.Ornament.CHECK : PopupMenu.Ornament.NONE);
                entry.connect('activate', () => this._call('Activate', new GLib.Variant('(i)', [index])));
                menu.addMenuItem(entry);
            });
        });
    }
}

// While the program runs: its reports, its marker and its keys.
class ProgramLink {
    constructor(owner) {
        this._owner = owner;
        this._bus = Gio.DBus.session;
        this._tracker = cursorTracker();
        this._sentX = null;
        this._sentY = null;
        this._gap = 0;
        this._motion = 0;
        this._marker = new MarkerView();
        this._keys = new KeyGrabs(key => this._call('KeyPressed', new GLib.Variant('(s)', [key])));
        this._signals = [];
        this._greeted = false;
        this._subscribe('MarkerShown', params => {
            const number = i => params.get_child_value(i).get_int32();
            this._marker.show(number(0), number(1), number(2), number(3), number(4),
                params.get_child_value(5).get_data_as_bytes());
        });
        this._subscribe('MarkerPlaced', params => this._marker.place(...params.deepUnpack()));
        this._subscribe('MarkerHidden', () => this._marker.hide());
        this._subscribe('WantedKeysChanged', params => this._takeKeys(params.deepUnpack()[0]), HELPER_PATH,
            HELPER_INTERFACE);
        this._door = new TopBarDoor((method, params, done) =>
            this._callAt(MENU_PATH, MENU_INTERFACE, method, params, done));
        this._subscribe('DoorChanged', params => this._door.show(params.deepUnpack()[0]), MENU_PATH, MENU_INTERFACE);
        this._callAt(MENU_PATH, MENU_INTERFACE, 'Wanted', null, reply => this._door.show(reply.deepUnpack()[0]));
        this._shown = null;
        this._visibility = this._tracker.connect('visibility-changed', () => this._reportShown());
        this._cursor = this._tracker.connect('cursor-changed', () => this._reportShown());
        this._monitors = Main.layoutManager.connect('monitors-changed', () => this._reportOutputs());
        this._call('Hello', new GLib.Variant('(is)', [HELPER_VERSION, HELPER_NAME]), reply => {
            const [programVersion] = reply.deepUnpack();
            if (programVersion !== HELPER_VERSION) {
                console.warn(`quillmark: the program speaks version ${programVersion} of its helper interface, ` +
                    `this extension ${HELPER_VERSION}; log out and in once`);
                return;
            }
            this._greeted = true;
            this._reportOutputs();
            this._reportShown();
            this._reportPointer();
            this._listen();
            this._askKeys();
        });
    }

    destroy() {
        if (this._greeted)
            this._call('Goodbye', null);
        if (this._gap)
            GLib.source_remove(this._gap);
        if (this._motion)
            this._tracker.disconnect(this._motion);
        this._tracker.disconnect(this._visibility);
        this._tracker.disconnect(this._cursor);
        Main.layoutManager.disconnect(this._monitors);
        for (const id of this._signals)
            this._bus.signal_unsubscribe(id);
        this._keys.destroy();
        this._marker.destroy();
        this._door.destroy();
    }

    _call(method, params, done) {
        this._callAt(HELPER_PATH, HELPER_INTERFACE, method, params, done);
    }

    _callAt(path, iface, method, params, done) {
        this._bus.call(this._owner, path, iface, method, params, null,
            Gio.DBusCallFlags.NO_AUTO_START, -1, null, (bus, result) => {
                try {
                    const reply = bus.call_finish(result);
                    if (done)
                        done(reply);
                } catch (e) {
                    // The program has gone; its name's vanishing ends the link.
                }
            });
    }

    _subscribe(name, handle, path = MARKER_PATH, iface = MARKER_INTERFACE) {
        this._signals.push(this._bus.signal_subscribe(this._owner, iface, name, path, null,
            Gio.DBusSignalFlags.NONE, (bus, sender, objectPath, ifaceName, signal, params) => handle(params)));
    }

    _askKeys() {
        this._call('WantedKeys', null, reply => this._takeKeys(reply.deepUnpack()[0]));
    }

    _takeKeys(names) {
        if (this._greeted)
            this._keys.take(names.split(' ').filter(name => name !== ''));
    }

    _reportPointer() {
        const [x, y] = global.get_pointer();
        if (x === this._sentX && y === this._sentY)
            return false;
        this._sentX = x;
        this._sentY = y;
        this._call('PointerMoved', new GLib.Variant('(ii)', [x, y]));
        return true;
    }

    // While the gap runs the handler is not connected, so that the shell runs no script for each
    // motion event of a fast mouse: it listens again only once the pointer has stopped.
    _listen() {
        this._motion = this._tracker.connect('position-invalidated', () => {
            this._tracker.disconnect(this._motion);
            this._motion = 0;
            this._reportPointer();
            this._startGap();
        });
    }

    _startGap() {
        this._gap = GLib.timeout_add(GLib.PRIORITY_DEFAULT, REPORT_GAP_MS, () => {
            if (this._reportPointer())
                return GLib.SOURCE_CONTINUE;
            this._gap = 0;
            this._listen();
            return GLib.SOURCE_REMOVE;
        });
    }

    // Hidden: the shell hides it (typing, touch), or the window under it sets no cursor image.
    _reportShown() {
        if (!this._greeted)
            return;
        const shown = this._tracker.get_pointer_visible() && this._tracker.get_sprite() !== null;
        if (shown === this._shown)
            return;
        this._shown = shown;
        this._call('PointerShown', new GLib.Variant('(b)', [shown]));
    }

    // "x y width height" per monitor in the shell's logical pixels, ";" between two; their scales
    // in the same order, for the marker to be painted sharp.
    _reportOutputs() {
        if (!this._greeted)
            return;
        const monitors = Main.layoutManager.monitors;
        const rects = monitors.map(m => `${m.x} ${m.y} ${m.width} ${m.height}`).join(';');
        const scales = monitors.map(m => `${m.geometry_scale}`).join(';');
        this._call('OutputsChanged', new GLib.Variant('(s)', [rects]));
        this._callAt(MARKER_PATH, MARKER_INTERFACE, 'SetOutputScales', new GLib.Variant('(s)', [scales]));
    }
}

class QuillmarkHelper {
    enable() {
        this._link = null;
        this._watch = Gio.bus_watch_name(Gio.BusType.SESSION, SERVICE, Gio.BusNameWatcherFlags.NONE,
            (bus, name, owner) => {
                this._endLink();
                this._link = new ProgramLink(owner);
            },
            () => this._endLink());
    }

    disable() {
        Gio.bus_unwatch_name(this._watch);
        this._watch = 0;
        this._endLink();
    }

    _endLink() {
        if (!this._link)
            return;
        this._link.destroy();
        this._link = null;
    }
}
