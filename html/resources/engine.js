// The editing engine: the commands C++ calls by name (Engine::Call), running in the application
// world so nothing in the user's fragment can reach or replace them. Each command takes plain
// values and returns a plain value; element handles are uniqueID texts.
(function () {
    'use strict';

    function editorDiv() {
        return document.getElementById('editor');
    }

    const commands = {
        // Lets C++ tell the engine script is in place.
        ping: function () {
            return 'pong';
        },
        getInnerHtml: function () {
            return editorDiv().innerHTML;
        },
        setInnerHtml: function (html) {
            editorDiv().innerHTML = html;
            return true;
        },
        focus: function () {
            editorDiv().focus();
            return true;
        },
    };

    // The one entry point: answers {ok, value} or {ok: false, error} so failures cross over as text.
    window.__editorEngineCall = function (name, args) {
        try {
            if (!Object.prototype.hasOwnProperty.call(commands, name))
                return { ok: false, error: 'unknown engine command ' + name };
            const value = commands[name].apply(null, args || []);
            return { ok: true, value: value === undefined ? null : value };
        } catch (e) {
            return { ok: false, error: String(e && e.message ? e.message : e) };
        }
    };
})();
