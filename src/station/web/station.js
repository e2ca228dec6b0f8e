// The station page: the state from /api/state at once, then every change over the WebSocket.
// Values come from outside (names, log lines), so they go into the page as text only.
"use strict";

const COLOURS = {
  gps: "#2f7ed8", glonass: "#d9534f", galileo: "#2ca02c", beidou: "#e8a317",
  sbas: "#8e5ea2", other: "#7f7f7f",
};
const NAMES = {
  gps: "GPS", glonass: "GLONASS", galileo: "Galileo", beidou: "BeiDou", sbas: "SBAS",
  other: "Other",
};

function byId(id) { return document.getElementById(id); }

function setText(id, value) {
  const element = byId(id);
  const text = value === null || value === undefined || value === "" ? "\u2014" : String(value);
  if (element.textContent !== text) element.textContent = text;
}

function fixed(value, digits) {
  return typeof value === "number" ? value.toFixed(digits) : null;
}

function bytesText(value) {
  if (typeof value !== "number") return null;
  const units = ["B", "KiB", "MiB", "GiB", "TiB"];
  let v = value, u = 0;
  while (v >= 1024 && u < units.length - 1) { v /= 1024; u++; }
  return (u === 0 ? String(v) : v.toFixed(v < 10 ? 2 : 1)) + " " + units[u];
}

function clear(element) {
  while (element.firstChild) element.removeChild(element.firstChild);
}

function row(cells, header) {
  const tr = document.createElement("tr");
  cells.forEach((cell, i) => {
    const td = document.createElement(i === 0 && header ? "th" : "td");
    td.textContent = cell;
    tr.appendChild(td);
  });
  return tr;
}

// Each path segment encoded on its own: the slashes between them stay.
function fileUrl(name) {
  return "/files/" + name.split("/").map(encodeURIComponent).join("/");
}

// A canvas drawn at the screen's pixel density, in CSS pixels.
function prepare(canvas) {
  const ratio = window.devicePixelRatio || 1;
  const width = canvas.clientWidth || canvas.width;
  const height = canvas.clientHeight || canvas.height;
  if (canvas.width !== Math.round(width * ratio)) canvas.width = Math.round(width * ratio);
  if (canvas.height !== Math.round(height * ratio)) canvas.height = Math.round(height * ratio);
  const g = canvas.getContext("2d");
  g.setTransform(ratio, 0, 0, ratio, 0, 0);
  g.clearRect(0, 0, width, height);
  g.font = "11px sans-serif";
  return { g, width, height };
}

function drawSky(satellites) {
  const { g, width, height } = prepare(byId("sky"));
  const cx = width / 2, cy = height / 2, r = Math.min(width, height) / 2 - 16;
  g.strokeStyle = "#c8ced6";
  g.fillStyle = "#6b7480";
  g.lineWidth = 1;
  for (const elevation of [0, 30, 60]) {
    g.beginPath();
    g.arc(cx, cy, r * (90 - elevation) / 90, 0, 2 * Math.PI);
    g.stroke();
  }
  for (let azimuth = 0; azimuth < 360; azimuth += 30) {
    const a = azimuth * Math.PI / 180;
    g.beginPath();
    g.moveTo(cx, cy);
    g.lineTo(cx + r * Math.sin(a), cy - r * Math.cos(a));
    g.stroke();
  }
  g.textAlign = "center";
  g.textBaseline = "middle";
  [["N", 0], ["E", 90], ["S", 180], ["W", 270]].forEach(([label, azimuth]) => {
    const a = azimuth * Math.PI / 180;
    g.fillText(label, cx + (r + 9) * Math.sin(a), cy - (r + 9) * Math.cos(a));
  });
  for (const s of satellites) {
    if (s.elevation < 0) continue;
    const a = s.azimuth * Math.PI / 180, d = r * (90 - s.elevation) / 90;
    const x = cx + d * Math.sin(a), y = cy - d * Math.cos(a);
    const colour = COLOURS[s.system] || COLOURS.other;
    g.beginPath();
    g.arc(x, y, 8, 0, 2 * Math.PI);
    g.lineWidth = 2;
    g.strokeStyle = colour;
    if (s.used) { g.fillStyle = colour; g.fill(); }
    g.stroke();
    g.fillStyle = s.used ? "#fff" : colour;
    g.fillText(String(s.number), x, y + 0.5);
  }
}

function drawSnr(satellites) {
  const { g, width, height } = prepare(byId("snr"));
  const top = 18, bottom = height - 20, left = 28, max = 60;
  const order = Object.keys(COLOURS);
  const rank = (s) => (order.includes(s.system) ? order.indexOf(s.system) : order.length);
  const list = satellites.slice().sort((a, b) =>
    a.system === b.system ? a.number - b.number : rank(a) - rank(b));
  g.strokeStyle = "#e3e7ec";
  g.fillStyle = "#6b7480";
  g.textAlign = "right";
  g.textBaseline = "middle";
  for (let v = 0; v <= max; v += 10) {
    const y = bottom - (bottom - top) * v / max;
    g.beginPath(); g.moveTo(left, y); g.lineTo(width, y); g.stroke();
    g.fillText(String(v), left - 4, y);
  }
  if (list.length === 0) return;
  const step = (width - left) / list.length, bar = Math.max(2, Math.min(18, step - 3));
  g.textAlign = "center";
  g.textBaseline = "top";
  list.forEach((s, i) => {
    const x = left + step * i + (step - bar) / 2;
    const colour = COLOURS[s.system] || COLOURS.other;
    const v = typeof s.snr === "number" ? Math.min(s.snr, max) : 0;
    const h = (bottom - top) * v / max;
    g.fillStyle = colour;
    g.globalAlpha = s.used ? 1 : 0.35;
    g.fillRect(x, bottom - h, bar, h);
    g.globalAlpha = 1;
    g.fillStyle = "#3b434d";
    if (step >= 12) {
      g.font = step >= 16 ? "11px sans-serif" : "9px sans-serif";
      g.fillText(String(s.number), x + bar / 2, bottom + 4);
    }
  });
  g.font = "11px sans-serif";
  g.textAlign = "right";
  g.fillText("dB-Hz", width, 0);
}

function drawHeights(heights) {
  const { g, width, height } = prepare(byId("height-chart"));
  const left = 64, right = width - 8, top = 8, bottom = height - 22;
  const points = heights.filter((p) => typeof p[1] === "number");
  g.fillStyle = "#6b7480";
  if (points.length < 2) {
    g.fillText("no heights yet", left, top + 16);
    return;
  }
  let lo = Infinity, hi = -Infinity;
  for (const [, h] of points) { lo = Math.min(lo, h); hi = Math.max(hi, h); }
  if (hi - lo < 0.02) { const mid = (hi + lo) / 2; lo = mid - 0.01; hi = mid + 0.01; }
  const t0 = points[0][0], t1 = points[points.length - 1][0];
  const span = Math.max(t1 - t0, 1);
  const x = (t) => left + (right - left) * (t - t0) / span;
  const y = (h) => bottom - (bottom - top) * (h - lo) / (hi - lo);
  g.strokeStyle = "#e3e7ec";
  g.textAlign = "right";
  g.textBaseline = "middle";
  for (let i = 0; i <= 4; i++) {
    const h = lo + (hi - lo) * i / 4;
    g.beginPath(); g.moveTo(left, y(h)); g.lineTo(right, y(h)); g.stroke();
    g.fillText(h.toFixed(3) + " m", left - 4, y(h));
  }
  g.textAlign = "center";
  g.textBaseline = "top";
  // The series' own span: seconds while it is short, minutes once it is long.
  const since = span < 120 ? Math.round(span) + " s" : Math.round(span / 60) + " min";
  g.fillText("\u2212" + since, left + 20, bottom + 5);
  g.fillText("now", right - 12, bottom + 5);
  g.strokeStyle = "#2f7ed8";
  g.lineWidth = 1.5;
  g.beginPath();
  points.forEach(([t, h], i) => (i === 0 ? g.moveTo(x(t), y(h)) : g.lineTo(x(t), y(h))));
  g.stroke();
}

function showSystems(state) {
  const body = byId("systems");
  clear(body);
  for (const s of state.systems || []) {
    if (s.used === 0 && s.inView === 0) continue;
    body.appendChild(row([NAMES[s.system] || s.system, String(s.used), String(s.inView)], true));
  }
  const legend = byId("legend");
  clear(legend);
  const seen = new Set((state.satellites || []).map((s) => s.system));
  for (const system of Object.keys(COLOURS)) {
    if (!seen.has(system)) continue;
    const item = document.createElement("span");
    item.className = "key";
    const swatch = document.createElement("i");
    swatch.style.background = COLOURS[system];
    item.appendChild(swatch);
    item.appendChild(document.createTextNode(NAMES[system]));
    legend.appendChild(item);
  }
  if (seen.size) legend.appendChild(document.createTextNode("filled: used in the solution"));
}

function showFiles(files) {
  const list = byId("files");
  clear(list);
  for (const f of files) {
    const item = document.createElement("li");
    const link = document.createElement("a");
    link.href = fileUrl(f.name);
    link.textContent = f.name;
    link.setAttribute("download", "");
    const size = document.createElement("span");
    size.className = "size";
    size.textContent = bytesText(f.bytes);
    item.appendChild(link);
    item.appendChild(size);
    list.appendChild(item);
  }
  if (files.length === 0) {
    const item = document.createElement("li");
    item.textContent = "none yet";
    list.appendChild(item);
  }
}

function show(state) {
  document.title = (state.name || "Station") + " \u2014 station";
  setText("station-name", state.name || "Station");
  setText("state", state.state);
  byId("state").className = "badge " + (state.connected ? "ok" : "off");
  setText("device", state.device);
  setText("link", state.link);
  setText("protocol", state.protocol);
  setText("solution", state.solution);
  setText("utc-time", state.time);
  setText("latitude", state.latitude);
  setText("longitude", state.longitude);
  setText("height", state.height);
  setText("hdop", fixed(state.hdop, 2));
  setText("vdop", fixed(state.vdop, 2));
  setText("sats-used", state.used);
  setText("sats-view", state.inView);
  setText("bytes", bytesText(state.bytes));
  setText("errors", state.errors);
  setText("record-file", state.recordFile ?
    state.recordFile + " (" + bytesText(state.recordFileBytes) + ")" : null);
  setText("disk-free", bytesText(state.diskFree));
  setText("clients", state.clients);
  setText("ntrip", state.ntrip || "off");
  const statistic = byId("statistic");
  clear(statistic);
  for (const [label, value] of state.statistic || []) statistic.appendChild(row([label, value], true));
  showSystems(state);
  showFiles(state.files || []);
  setText("active-events", state.activeEvents);
  const events = byId("events");
  clear(events);
  for (const line of state.events || []) {
    const item = document.createElement("li");
    item.textContent = line;
    events.appendChild(item);
  }
  if (!(state.events || []).length) {
    const item = document.createElement("li");
    item.textContent = "none";
    events.appendChild(item);
  }
  const log = byId("log");
  const atBottom = log.scrollTop + log.clientHeight >= log.scrollHeight - 4;
  setText("log", (state.log || []).join("\n"));
  if (atBottom) log.scrollTop = log.scrollHeight;
  drawSky(state.satellites || []);
  drawSnr(state.satellites || []);
  drawHeights(state.heights || []);
}

let lastState = null;
function receive(text) {
  try {
    lastState = JSON.parse(text);
  } catch (e) {
    return;
  }
  show(lastState);
}

function setConnection(live) {
  const element = byId("connection");
  element.textContent = live ? "live" : "disconnected";
  element.className = "badge " + (live ? "ok" : "off");
}

let retryMs = 500;
function follow() {
  const scheme = location.protocol === "https:" ? "wss://" : "ws://";
  const socket = new WebSocket(scheme + location.host + "/ws");
  socket.onopen = () => { retryMs = 500; setConnection(true); };
  socket.onmessage = (event) => receive(event.data);
  socket.onclose = () => {
    setConnection(false);
    // Back off up to half a minute, so a station that is down is not hammered.
    setTimeout(follow, retryMs);
    retryMs = Math.min(retryMs * 2, 30000);
  };
}

function start() {
  setConnection(false);
  fetch("/api/state", { cache: "no-store", credentials: "same-origin" })
    .then((response) => {
      if (response.status === 401) location.href = "/login";
      return response.ok ? response.text() : null;
    })
    .then((text) => { if (text) receive(text); })
    .catch(() => {});
  follow();
  window.addEventListener("resize", () => { if (lastState) show(lastState); });
}

document.addEventListener("DOMContentLoaded", start);
