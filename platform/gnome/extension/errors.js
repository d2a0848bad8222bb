// The errors a request can end with: the caller gets the D-Bus error name and the message.

/* exported createRequestErrors */
function createRequestErrors(interfaceName) {
    class RequestError extends Error {
        constructor(name, message) {
            super(message);
            this.dbusName = name;
        }
    }
    return {
        RequestError,
        notFound: message => new RequestError(`${interfaceName}.Error.NotFound`, message),
        failed: message => new RequestError(`${interfaceName}.Error.Failed`, message),
        invalidArgs: message => new RequestError('org.freedesktop.DBus.Error.InvalidArgs', message),
    };
}
