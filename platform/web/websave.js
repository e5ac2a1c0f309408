// The save folder's way to the browser's storage (an emscripten library).
// /save is a copy in memory (IDBFS on MEMFS) of a store in IndexedDB that
// every tab of the page shares. What the program writes goes out file by
// file (never the whole folder, which would put back over another tab's
// newer file the copy this tab loaded); and the score file's read and
// rewrite (pc_updatesave) is held: the tabs' lock taken (Web Locks), the
// file brought in from the store as it is now, rewritten, written out, and
// only then the lock let go. Two tabs entering a result at once thus
// enter both, as two native games sharing a folder do under the folder's lock.
mergeInto(LibraryManager.library, {
  $QUINSAVE__deps: ['$IDBFS', '$FS', '$PATH'],
  $QUINSAVE: {
    root: '/save',
    on: false,         // the folder is on the store (set by the page once it is loaded)
    queue: [],         // paths to write out, in order: as each stands then, or gone
    busy: false,
    waiting: [],       // callbacks for the queue's end
    refused: null,     // called with the reason when the store fails
    LOCKMS: 2000,      // a tab that holds the lock longer is not waited for
    mine: function(path) { return String(path).indexOf(QUINSAVE.root + '/') === 0; },
    // path as it stands in the folder now is to be written to the store.
    out: function(path) {
      if (!QUINSAVE.on || !QUINSAVE.mine(path)) return;
      QUINSAVE.queue.push(String(path));
      QUINSAVE.pump();
    },
    idle: function() { return !QUINSAVE.busy && QUINSAVE.queue.length === 0; },
    // cb once everything written so far is in the store (or the store is off).
    settled: function(cb) {
      if (!QUINSAVE.on || QUINSAVE.idle()) return cb();
      QUINSAVE.waiting.push(cb);
    },
    fail: function(err) {
      QUINSAVE.on = false;
      QUINSAVE.queue = [];
      QUINSAVE.busy = false;
      if (QUINSAVE.refused) QUINSAVE.refused(err && err.message || String(err));
      QUINSAVE.done();
    },
    done: function() {
      var w = QUINSAVE.waiting;
      QUINSAVE.waiting = [];
      w.forEach(function(cb) { cb(); });
    },
    // One transaction for what is queued: each path with the folders it lies
    // in, or its removal when it is no longer there.
    pump: function() {
      if (QUINSAVE.busy || !QUINSAVE.queue.length) return;
      QUINSAVE.busy = true;
      var paths = QUINSAVE.queue.splice(0);
      IDBFS.getDB(QUINSAVE.root, function(err, db) {
        if (err) return QUINSAVE.fail(err);
        var tx;
        try {
          tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        } catch (e) {
          return QUINSAVE.fail(e);
        }
        var store = tx.objectStore(IDBFS.DB_STORE_NAME), failed = null;
        var put = function(p) {
          IDBFS.loadLocalEntry(p, function(e, entry) {
            if (e) { store.delete(p); return; }  // gone (renamed or removed) since
            IDBFS.storeRemoteEntry(store, p, entry, function(e2) { if (e2) failed = e2; });
          });
        };
        var seen = {};
        paths.forEach(function(p) {
          for (var d = PATH.dirname(p); QUINSAVE.mine(d); d = PATH.dirname(d))
            if (!seen[d]) { seen[d] = true; put(d); }
          put(p);
        });
        tx.oncomplete = function() {
          QUINSAVE.busy = false;
          if (failed) return QUINSAVE.fail(failed);
          if (QUINSAVE.queue.length) QUINSAVE.pump();
          else QUINSAVE.done();
        };
        tx.onerror = function(e) { e.preventDefault(); };
        tx.onabort = function() { QUINSAVE.fail(tx.error || 'the storage refused the write'); };
      });
    },
    // Brings path in from the store as it is there now (if it is there).
    fetch: function(path, cb) {
      IDBFS.getDB(QUINSAVE.root, function(err, db) {
        if (err) return cb(err);
        try {
          var req = db.transaction([IDBFS.DB_STORE_NAME], 'readonly').objectStore(IDBFS.DB_STORE_NAME).get(path);
          req.onsuccess = function() {
            var entry = req.result;
            if (!entry || !FS.isFile(entry.mode)) return cb(null);
            IDBFS.storeLocalEntry(path, entry, cb);
          };
          req.onerror = function(e) { e.preventDefault(); cb(req.error); };
        } catch (e) {
          cb(e);
        }
      });
    },
    // The tabs' lock: cb(release) once held, or after LOCKMS without it
    // (release then does nothing); at once where the browser has no Web Locks.
    lock: function(cb) {
      var locks = navigator.locks;
      if (!locks || !locks.request) return cb(function() {});
      var ac = typeof AbortController === 'function' ? new AbortController() : null;
      var timer = ac ? setTimeout(function() { ac.abort(); }, QUINSAVE.LOCKMS) : 0;
      var opts = ac ? {signal: ac.signal} : {};
      locks.request('quintrel.save', opts, function() {
        clearTimeout(timer);
        return new Promise(function(release) { cb(release); });
      }).catch(function() { cb(function() {}); });
    },
    release: null,     // the held lock's let-go, from the hold to the end of the rewrite
  },

  web_save_hold__deps: ['$QUINSAVE', '$Asyncify'],
  web_save_hold: function(cpath, hold) {
    var path = UTF8ToString(cpath);
    return Asyncify.handleSleep(function(wake) {
      if (!hold) {
        var finish = function() {
          var r = QUINSAVE.release;
          QUINSAVE.release = null;
          if (r) r();
          wake();
        };
        QUINSAVE.out(path);
        return QUINSAVE.settled(finish);
      }
      if (!QUINSAVE.on || !QUINSAVE.mine(path)) return wake();
      QUINSAVE.lock(function(release) {
        QUINSAVE.release = release;
        QUINSAVE.fetch(path, function(err) {
          if (err) QUINSAVE.fail(err);
          wake();
        });
      });
    });
  },
});
