
/* exported init */
function init() {
    return new QuillmarkHelper();
}
