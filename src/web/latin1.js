// Text as the desktop program hands it to the core, and back: Latin-1
// bytes, each character outside Latin-1 (each half of a surrogate pair) a
// '?'.

export function latin1Bytes(text) {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) {
        const code = text.charCodeAt(i);
        bytes[i] = code > 0xff ? 0x3f : code;
    }
    return bytes;
}

export function fromLatin1(bytes) {
    let text = '';
    for (const byte of bytes)
        text += String.fromCharCode(byte);
    return text;
}
