;;; emacs_test.el --- Emacs's eglot attached to kelm-lsp, set up as the manual says  -*- lexical-binding: t -*-

;; Run in batch mode, with kelm-lsp on PATH:
;;   KELM_MANUAL=doc/manual.md KELM_SOURCE=labels.asm emacs --batch -l emacs_test.el
;; The manual's Emacs lines are read from its `elisp' block and evaluated as they stand; the
;; source (a label defined twice, a jump to it and one to a label defined nowhere) is opened
;; from a copy; a label's places are highlighted, and eglot's formatting command lays it out.
;; Ends Emacs with status 0 when every check holds, 1 with the failures.

(require 'cl-lib)
(require 'subr-x)
;; The installed packages (Debian's elpa-eglot among them) are activated as Emacs does at its
;; start, which batch mode leaves out.
(package-activate-all)

(defvar kelm-test-failures nil)

(defun kelm-test-check (condition what)
  (unless condition
    (push what kelm-test-failures)))

(defun kelm-test-wait (predicate seconds)
  "Wait until PREDICATE holds, reading the server's messages, for SECONDS at most."
  (let ((deadline (+ (float-time) seconds)))
    (while (and (not (funcall predicate)) (< (float-time) deadline))
      (accept-process-output nil 0.05))
    (funcall predicate)))

(defun kelm-test-manual-lines ()
  "The manual's Emacs setup: the first elisp block after its Emacs heading."
  (with-temp-buffer
    (insert-file-contents (getenv "KELM_MANUAL"))
    (goto-char (point-min))
    (re-search-forward "^#+ Emacs")
    (re-search-forward "^```elisp\n")
    (let ((start (point)))
      (re-search-forward "^```$")
      (buffer-substring start (match-beginning 0)))))

(defun kelm-test-run ()
  (let* ((directory (make-temp-file "kelm-emacs-" t))
         (source (expand-file-name "labels.asm" directory)))
    (unwind-protect
        (progn
          (copy-file (getenv "KELM_SOURCE") source)
          (with-temp-buffer
            (insert (kelm-test-manual-lines))
            (eval-buffer nil nil nil nil t))
          (find-file source)
          (kelm-test-check (eq major-mode 'kelm-mode) (format "the mode is %s" major-mode))
          ;; eglot-ensure connects after the command that opened the file, as it does interactively.
          (run-hooks 'post-command-hook)
          (kelm-test-check (kelm-test-wait #'eglot-current-server 20) "eglot did not connect")
          (let ((server (eglot-current-server)))
            (when server
              ;; The manual's lines tell the server the coding system the file is saved in.
              (kelm-test-check (equal (eglot-initialization-options server) '(:encoding "utf-8"))
                               (format "initialization options %S"
                                       (eglot-initialization-options server)))
              (kelm-test-diagnostics)
              (kelm-test-hover-and-definition)
              (kelm-test-highlight)
              (kelm-test-rename)
              (kelm-test-format)
              (kelm-test-shutdown server)))
          (kelm-test-code-page-866 directory))
      (delete-directory directory t))))

(defun kelm-test-code-page-866 (directory)
  "A file read in code page 866 starts its server with the encoding \"cp866\"."
  (let ((source (expand-file-name "cp866/prog.asm" directory)))
    (make-directory (file-name-directory source))
    (let ((coding-system-for-write 'no-conversion))
      (write-region "!codeseg\n; \x8a\xae\xac\n ret\n" nil source))
    (let ((coding-system-for-read 'cp866))
      (find-file source))
    (run-hooks 'post-command-hook)
    (let ((server (and (kelm-test-wait #'eglot-current-server 20) (eglot-current-server))))
      (kelm-test-check server "no server for the code page 866 file")
      (when server
        (kelm-test-check (equal (eglot-initialization-options server) '(:encoding "cp866"))
                         (format "code page 866: %S" (eglot-initialization-options server)))
        (eglot-shutdown server)))))

(defun kelm-test-diagnostics ()
  (kelm-test-check (kelm-test-wait (lambda () (>= (length (flymake-diagnostics)) 2)) 20)
                   "no diagnostics arrived")
  (let ((found (mapcar (lambda (d)
                         (list (line-number-at-pos (flymake-diagnostic-beg d))
                               (flymake-diagnostic-type d)
                               (flymake-diagnostic-text d)))
                       (flymake-diagnostics))))
    ;; Line 5 jumps to a label defined nowhere; line 3 defines `loop' again.
    (kelm-test-check (cl-find-if (lambda (d) (and (= (car d) 5) (eq (cadr d) 'eglot-error)
                                                  (string-search "Метка отсутсвует (missing label)"
                                                                 (caddr d))))
                                 found)
                     (format "no missing-label error on line 5: %S" found))
    (kelm-test-check (cl-find-if (lambda (d) (and (= (car d) 3) (eq (cadr d) 'eglot-warning)
                                                  (string-search "duplicate-label" (caddr d))))
                                 found)
                     (format "no duplicate-label warning on line 3: %S" found))))

(defun kelm-test-point-on-jump ()
  "Point on `loop' of line 4, ` jne loop'."
  (goto-char (point-min))
  (forward-line 3)
  (forward-char 6))

(defun kelm-test-hover-and-definition ()
  (kelm-test-point-on-jump)
  (let* ((hover (jsonrpc-request (eglot-current-server) :textDocument/hover
                                 (eglot--TextDocumentPositionParams)))
         (text (plist-get (plist-get hover :contents) :value)))
    (kelm-test-check (and text (string-search "target address 0001h, lands on line 3" text))
                     (format "hover: %S" text)))
  ;; The jumps go to the later definition, which is the one eglot's xref shows.
  (let* ((definitions (xref-backend-definitions 'eglot (xref-backend-identifier-at-point 'eglot)))
         (lines (mapcar (lambda (item) (xref-location-line (xref-item-location item)))
                        definitions)))
    (kelm-test-check (equal lines '(3)) (format "definition on lines %S" lines))))

(defun kelm-test-rename ()
  (kelm-test-point-on-jump)
  (eglot-rename "again")
  (kelm-test-check (equal (buffer-string)
                          "!codeseg\nagain: inc ia\nagain: dec ia\n jne again\n jmp nowhere\n ret\n")
                   (format "after the rename: %S" (buffer-string))))

(defun kelm-test-highlight ()
  "The places of `loop' as eglot asks for them: its two definitions and its jump."
  (kelm-test-point-on-jump)
  (kelm-test-check (eglot--server-capable :documentHighlightProvider) "no highlight announced")
  (let* ((highlights (jsonrpc-request (eglot-current-server) :textDocument/documentHighlight
                                      (eglot--TextDocumentPositionParams)))
         (lines (mapcar (lambda (highlight)
                          (plist-get (plist-get (plist-get highlight :range) :start) :line))
                        highlights)))
    (kelm-test-check (equal lines '(1 2 3)) (format "highlights on lines %S" lines))))

(defun kelm-test-format ()
  "eglot's own formatting command lays the source out; the line with an error stays."
  (eglot--signal-textDocument/didChange)
  (eglot-format-buffer)
  (kelm-test-check (equal (buffer-string)
                          (concat "!codeseg\nagain:  inc ia\nagain:  dec ia\n        jne again\n"
                                  " jmp nowhere\n        ret\n"))
                   (format "after the formatting: %S" (buffer-string))))

(defun kelm-test-shutdown (server)
  (let ((process (jsonrpc--process server)))
    ;; eglot deletes the server's process right after its exit notification; wait for the
    ;; server to end by itself first, so that its own status is the one read.
    (advice-add 'jsonrpc-shutdown :before
                (lambda (&rest _)
                  (kelm-test-wait (lambda () (not (process-live-p process))) 20)))
    (condition-case problem
        (eglot-shutdown server)
      (error (kelm-test-check nil (format "eglot-shutdown failed: %S" problem))))
    (kelm-test-check (and (eq (process-status process) 'exit) (= (process-exit-status process) 0))
                     (format "kelm-lsp ended %s %s" (process-status process)
                             (process-exit-status process)))))

(condition-case problem
    (kelm-test-run)
  (error (kelm-test-check nil (format "%S" problem))))
(if (null kelm-test-failures)
    (kill-emacs 0)
  (message "%s" (string-join (reverse kelm-test-failures) "\n"))
  (kill-emacs 1))
