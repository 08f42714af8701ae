// The window's controls, by the names the desktop's window gives them.

export const $ = (id) => document.getElementById(id);

export const kResultBoxes = ['Edit2', 'Edit3', 'Edit4'];
export const kTabOrder = ['Edit1', 'Edit2', 'Edit3', 'Edit4', 'Button1', 'Button2'];

export const form = $('Form1');
export const entry = $('Edit1');
export const calculate = $('Button1');
export const quit = $('Button2');
