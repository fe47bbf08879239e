// The page's side of the game, run before it starts: the data folder kept in the browser's IndexedDB
// (read before the game starts, copied back after each write the game makes durable), sound started
// at the first touch (browsers allow audio only after one), and a few values for tests.
var dataFolder = '/data';
Module.arguments = ['--data-dir', dataFolder];

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir(dataFolder);
  FS.mount(IDBFS, {}, dataFolder);
  addRunDependency('saved data');
  FS.syncfs(true, function (error) {
    // A browser without a usable store (private mode) plays on without saves.
    if (error) console.error('raft-diver: the saved data could not be read: ' + error);
    takeLastWords();
    removeRunDependency('saved data');
  });
});

// The browser drops a store transaction begun as the page unloads, so the files written then are
// also kept in localStorage, which is written at once, and taken back at the next start where they
// are newer than the store's.
var lastWordsKey = 'raft-diver:last-words';
var lastWordsMaxBytes = 1 << 20;

function keepLastWords(local) {
  var files = {};
  Object.keys(local.entries).forEach(function (path) {
    var stat = FS.stat(path);
    if (!FS.isFile(stat.mode) || stat.size > lastWordsMaxBytes) return;
    var bytes = FS.readFile(path), text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    files[path] = { time: stat.mtime.getTime(), data: btoa(text) };
  });
  try {
    localStorage.setItem(lastWordsKey, JSON.stringify(files));
  } catch (error) {
    console.error('raft-diver: the last changes could not be kept: ' + error);
  }
}

function takeLastWords() {
  var files;
  try {
    files = JSON.parse(localStorage.getItem(lastWordsKey) || 'null');
    localStorage.removeItem(lastWordsKey);
  } catch (error) {
    return;
  }
  if (!files) return;
  var taken = false;
  Object.keys(files).forEach(function (path) {
    var file = files[path];
    if (path.indexOf(dataFolder + '/') !== 0 || typeof file.data !== 'string') return;
    try {
      if (FS.analyzePath(path).exists && FS.stat(path).mtime.getTime() >= file.time) return;
      var text = atob(file.data), bytes = new Uint8Array(text.length);
      for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
      FS.writeFile(path, bytes);
      FS.utime(path, file.time, file.time);
      taken = true;
    } catch (error) {
      console.error('raft-diver: the last changes to ' + path + ' could not be taken back: ' + error);
    }
  });
  if (taken) Module.syncData();
}

// One copy at a time; a write during a copy asks for another after it, so the last write lands.
Module.syncsDone = 0;
Module.syncing = false;
var syncAgain = false;
Module.syncData = function () {
  if (Module.syncing) {
    syncAgain = true;
    return;
  }
  Module.syncing = true;
  FS.syncfs(false, function (error) {
    Module.syncing = false;
    if (error) console.error('raft-diver: the game could not be saved in the browser: ' + error);
    else Module.syncsDone++;
    if (syncAgain) {
      syncAgain = false;
      Module.syncData();
    }
  });
};

// The page is going (or may be killed in the background): every file of the folder is put in one
// transaction started before this returns (a copy that first reads the store would start too late),
// and kept in localStorage for the case of an unload, when the browser drops that transaction.
Module.storeDataNow = function () {
  var db = IDBFS.dbs[dataFolder];
  if (!db) return;
  var mount = FS.lookupPath(dataFolder).node.mount;
  var store = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite').objectStore(IDBFS.DB_STORE_NAME);
  IDBFS.getLocalSet(mount, function (error, local) {
    if (error) return console.error('raft-diver: the game could not be saved in the browser: ' + error);
    keepLastWords(local);
    Object.keys(local.entries).forEach(function (path) {
      IDBFS.loadLocalEntry(path, function (error, entry) {
        if (!error) store.put(entry, path);
      });
    });
  });
};

// A touch gives the page the right to play sound only when it ends, so every kind of press asks.
['touchend', 'pointerup', 'mousedown', 'keydown'].forEach(function (type) {
  document.addEventListener(type, function () {
    var audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state === 'suspended') audio.resume();
  }, true);
});

// Tests read the game through the runner's addresses: raftGet('/Player.position') is its JSON value.
Module.raftGet = function (address) {
  return JSON.parse(Module.ccall('raft_get', 'string', ['string'], [address]));
};
