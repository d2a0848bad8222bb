// Applications: the one in front, the running ones, raising and launching them. The interface
// names an application by its desktop-file ID without ".desktop", and this is the one place
// where that form and the shell's are translated: the program takes the IDs as they come.

/* exported createApps */
function createApps({Shell, shellGlobal, errors}) {
    const suffix = '.desktop';
    let tracker = null;
    let handlerId = 0;
    let front = '';

    // The shell's ID of an application in the interface's form; windows that the tracker could
    // not tie to a desktop entry ("window:NN") are no application.
    function idOf(app) {
        const id = app ? app.get_id() : '';
        if (!id || id.startsWith('window:')) return '';
        return id.endsWith(suffix) ? id.slice(0, -suffix.length) : id;
    }

    function lookUp(id) {
        return id ? Shell.AppSystem.get_default().lookup_app(`${id}${suffix}`) : null;
    }

    // The shell's own activation of its windows, with the time of now: activation on behalf of
    // a bus client with an older event's time is turned into a "ready" notification by
    // focus-stealing prevention.
    function raise(app) {
        if (!app || app.state !== Shell.AppState.RUNNING) return false;
        app.activate_window(null, shellGlobal.display.get_current_time_roundtrip());
        return true;
    }

    function launch(app, id) {
        if (!app) throw errors.notFound(`No application with the ID "${id}"`);
        try {
            app.launch(0, -1, Shell.AppLaunchGpu.APP_PREF);
        } catch (e) {
            throw errors.failed(e.message);
        }
    }

    return {
        // `changed(id)` each time another application (or none) comes in front.
        watchFront(changed) {
            tracker = Shell.WindowTracker.get_default();
            front = idOf(tracker.focus_app);
            handlerId = tracker.connect('notify::focus-app', () => {
                const id = idOf(tracker.focus_app);
                if (id === front) return;
                front = id;
                changed(id);
            });
        },

        front() {
            return idOf(tracker.focus_app);
        },

        running() {
            return Shell.AppSystem.get_default()
                .get_running()
                .filter(app => idOf(app) !== '' && app.get_windows().length > 0)
                .map(app => [idOf(app), app.get_pids()]);
        },

        activate(id) {
            return raise(lookUp(id));
        },

        launch(id) {
            launch(lookUp(id), id);
        },

        // Raises the application's windows, else launches it; one that is starting already is
        // left to come up.
        open(id) {
            const app = lookUp(id);
            if (!raise(app) && !(app && app.state === Shell.AppState.STARTING)) launch(app, id);
        },

        close() {
            if (handlerId) tracker.disconnect(handlerId);
            handlerId = 0;
            tracker = null;
        },
    };
}
