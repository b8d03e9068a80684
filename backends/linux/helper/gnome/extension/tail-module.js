
export default class QuillmarkExtension extends Extension {
    enable() {
        this._helper = new QuillmarkHelper();
        this._helper.enable();
    }

    disable() {
        this._helper.disable();
        this._helper = null;
    }
}
