// The window's controls, by the names the desktop's window gives them, as
// the window's description has them (window.js, which the build writes from
// src/window.json).

import {kWindow} from './window.js';

export const $ = (id) => document.getElementById(id);

// Each control's description, by name.
export const kControls = new Map(kWindow.controls.map((control) => [control.name, control]));
export const kResultBoxes
    = kWindow.controls.filter((control) => control.kind === 'result').map((control) => control.name);
export const kTabOrder = kWindow.tabOrder;

export const form = $('Form1');
export const entry = $('Edit1');
export const calculateButton = $('Button1');
export const quitButton = $('Button2');
